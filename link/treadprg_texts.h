// Operator texts of the read-out threads.
#pragma once

#include "link/window_texts.h"

namespace tavlin::treadprg_texts {

inline constexpr const char* kReading = "Считывание БОИ...";
inline constexpr const char* kPreparing = "Подготовка чтения программы БОИ...";
inline constexpr const char* kReadingProgram =
    "Выполняется чтение программы БОИ...";
inline constexpr const char* kReadingSettings =
    "Выполняется чтение настроек БОИ...";
inline constexpr const char* kReadError = "Ошибка чтения!";
inline constexpr const char* kReadFailedAt = "Ошибка чтения по адресу";
inline constexpr const char* kProgramReadFailed = "Ошибка чтения программы";
inline constexpr const char* kSettingsReadFailed = "Ошибка чтения настроек";
inline constexpr const char* kNothingToRead = "Не выбраны данные для чтения";
// Title of the save dialog offered after a failed read-out for the areas
// that arrived whole; it names what the file will lack.
inline constexpr const char* kSaveWithoutSettings =
    "Сохранить программу (настройки не прочитаны)";
inline constexpr const char* kSaveWithoutProgram =
    "Сохранить настройки (программа не прочитана)";
inline constexpr const char* kNoFile = window_texts::kIdleCmd;
inline constexpr const char* kNoFileHint = window_texts::kIdleHint;

}  // namespace tavlin::treadprg_texts
