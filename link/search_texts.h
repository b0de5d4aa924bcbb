// Operator texts of the device search (Timer_FindZarvel). The handshake and
// kind failure texts are those of the bootloader dialogue (WorkerFailureTexts).
#pragma once

#include "link/window_texts.h"

namespace tavlin::search_texts {

// Label_Cmd while a search is armed (upload or read-out).
inline constexpr const char* kArmedCmd = window_texts::kSearchCmd;
// Label_Hint while searching; the elapsed time MM:SS follows the line feed.
inline constexpr const char* kSearching = window_texts::kSearchHint;
// Label_Hint once a bridge has been opened, while it is being configured.
inline constexpr const char* kConfiguring =
    "USB БОИ Zarvel.\nНастройка подключения...";
// Upload of a file whose kind byte is 0 to a unit that also reports 0.
inline constexpr const char* kLoadErrorCmd = "Ошибка загрузки";
inline constexpr const char* kUndefinedVersionHint =
    "Версия программы не определена!";
// The selected file vanished or is shorter than its header promises: the
// search stops before anything is erased; the hint is the loader's reason.
inline constexpr const char* kFileErrorCmd = "Ошибка файла!";
// A bridge that is present but may not be opened, when the backend gave no
// reason of its own.
inline constexpr const char* kAccessDeniedHint =
    "USB БОИ Zarvel найден, но недоступен (занят или нет прав доступа).";

}  // namespace tavlin::search_texts
