// Status texts of the main window's workflow (Label_Cmd / Label_Hint). The
// window, the device search, the browser and the worker threads all show
// them, so each is typed here once and the subsystems' texts refer to it.
#pragma once

namespace tavlin::window_texts {

// No file selected (the window's design state), read-out cancelled or ended.
inline constexpr const char* kIdleCmd = "Файл не выбран!";
inline constexpr const char* kIdleHint =
    "Для прошивки БОИ Zarvel необходимо выбрать файл с кодом программы.";

// A file was selected, or an armed upload was cancelled.
inline constexpr const char* kReadyCmd = "Готов к загрузке";
inline constexpr const char* kReadyHint =
    "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\" ->";

// Label_Cmd of every failed write: an upload asked for without a file and
// a programming run that failed.
inline constexpr const char* kWriteErrorCmd = "Ошибка записи!";

// A search is armed (upload or read-out); the hint ends in a line feed and
// the search appends the elapsed time MM:SS after it.
inline constexpr const char* kSearchCmd = "Подключение БОИ...";
inline constexpr const char* kSearchHint = "Поиск БОИ Zarvel...\n";

}  // namespace tavlin::window_texts
