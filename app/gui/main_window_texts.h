// Operator texts of the main window. Each is typed here once; the window
// and its tests use the names.
#pragma once

#include "link/window_texts.h"

namespace tavlin::main_texts {

inline constexpr const char* kApplicationTitle = "Обновление ПО";
// Caption: prefix + major + "." + minor + suffix.
inline constexpr const char* kCaptionPrefix = "Tavlin v";
inline constexpr const char* kCaptionSuffix = " - USB загрузчик БОИ Zarvel";

// Label_Cmd / Label_Hint pairs; the workflow's shared ones live in
// link/window_texts.h.
inline constexpr const char* kIdleCmd = window_texts::kIdleCmd;
inline constexpr const char* kIdleHint = window_texts::kIdleHint;
inline constexpr const char* kReadyCmd = window_texts::kReadyCmd;
inline constexpr const char* kReadyHint = window_texts::kReadyHint;
inline constexpr const char* kNoFileCmd = window_texts::kWriteErrorCmd;
// The misspelt first word is the system's own text.
inline constexpr const char* kNoFileHint =
    "Загрзука невозможна, файл для загрузки не выбран. Щелкните два раза "
    "мышкой на нужный файл.";
inline constexpr const char* kSearchCmd = window_texts::kSearchCmd;
inline constexpr const char* kSearchHint = window_texts::kSearchHint;

// Header labels.
inline constexpr const char* kFileInfo = "Файл:";
// Label_FileName's design text; it doubles as the "no file selected" flag.
inline constexpr const char* kNoFileName = "Не выбран!";
inline constexpr const char* kPathDesign = "Расположение файла";
inline constexpr const char* kDateDesign = "______________________________";

// Buttons.
inline constexpr const char* kUploadHint = "ОБНОВИТЬ";
inline constexpr const char* kReadHint = "СКАЧАТЬ";
inline constexpr const char* kProgramButton = "ПРОГРАММА";
inline constexpr const char* kSettingsButton = "НАСТРОЙКИ";
inline constexpr const char* kSettingsLink = "Настройка РП Zarvel";
inline constexpr const char* kIconViewHint = "Крупные значки";
inline constexpr const char* kListViewHint = "Список";
inline constexpr const char* kReportViewHint = "Таблица";

// File list columns.
inline constexpr const char* kColumnName = "Имя";
inline constexpr const char* kColumnDate = "Дата";
inline constexpr const char* kColumnSize = "Размер";
inline constexpr const char* kColumnDescription = "Описание";

// SaveDialog_zarvel.
inline constexpr const char* kSaveTitle = "Сохранить прошивку Zarvel";
inline constexpr const char* kSaveSuffix = "zarvel";
inline constexpr const char* kSaveFilterFirmware =
    "Прошивки БОИ Zarvel (*.zarvel)";
inline constexpr const char* kSaveFilterAll = "Все файлы (*.*)";

// Closing while a worker thread talks to the unit.
inline constexpr const char* kCloseTitle = kApplicationTitle;
inline constexpr const char* kCloseWhileRunning =
    "Идёт обмен с БОИ. Если закрыть программу сейчас, БОИ может остаться без "
    "рабочей программы. Закрыть?";

// Start-up errors.
// The error box is titled with the application's title, as the platform's
// message box is.
inline constexpr const char* kErrorTitle = kApplicationTitle;
inline constexpr const char* kUnknownError = "Неизвестная ошибка.";

}  // namespace tavlin::main_texts
