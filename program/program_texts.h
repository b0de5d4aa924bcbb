// Operator texts of the programming threads.
#pragma once

#include "link/window_texts.h"

namespace tavlin::program_texts {

// Passed to ShowJobStart together with kErasing when a programming run starts.
inline constexpr const char* kFlashing = "Прошивка БОИ...";
inline constexpr const char* kErasing = "Стирание памяти...";
inline constexpr const char* kCheckingErase = "Проверка стирания...";
inline constexpr const char* kWritingProgram = "Запись программы...";
inline constexpr const char* kWritingSettings = "Запись настройки...";
inline constexpr const char* kCheckingProgram = "Проверка записи программы...";
// These replace the texts only after a run that did not fail. ShowFinish holds them for its pause
// and then shows the file-open texts.
inline constexpr const char* kUnplug = "Отключите USB!";
inline constexpr const char* kUnplugHint =
    "Отключите USB кабель и перезагрузите БОИ Zarvel при необходимости.";
inline constexpr const char* kFileOpen = "Файл открыт";
inline constexpr const char* kUploadIdleHint =
    "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\".";
// This is the same text as the window's write-error label, so every failed write reads alike.
inline constexpr const char* kWriteError = window_texts::kWriteErrorCmd;
// Published when no area is both present in the file and selected; the unit is then never
// connected.
inline constexpr const char* kNothingToWrite = "Не выбраны данные для загрузки";

// Failure hints; numbers are appended by program_commands.
inline constexpr const char* kEraseFailed = "Ошибка стирания";  // F149
// It ends in 0x with no space, so the Hex4 digits follow directly. The F2419 texts below end in a
// space, and the Hex2 code follows it.
inline constexpr const char* kEraseFailedSmall = "Ошибка стирания 0x";
inline constexpr const char* kCheckFailed = "Ошибка проверки стирания";
inline constexpr const char* kWriteFailedAt = "Ошибка записи по адресу";
inline constexpr const char* kEraseFailedCode = "Ошибка стирания ";  // F2419
inline constexpr const char* kCheckFailedCode = "Ошибка проверки стирания ";
inline constexpr const char* kWriteFailedCode = "Ошибка записи ";

}  // namespace tavlin::program_texts
