// Operator texts of the firmware files and the file browser, each typed once.
#pragma once

#include "link/window_texts.h"

namespace tavlin::texts {

// "Описание" column of the file list, by exact file size.
inline constexpr const char* kDescF149Program = "F149: Программа";
inline constexpr const char* kDescF149Full = "F149: Программа + Настройка";
inline constexpr const char* kDescF2419Program = "F2419: Программа";
inline constexpr const char* kDescF2419Full = "F2419: Программа + Настройка";
inline constexpr const char* kDescSettingsOnly = "F149-F2419: Настройка";

// Label_Date, by header.
inline constexpr const char* kHdrF149Program = "1.1 (F149)";
inline constexpr const char* kHdrF149Settings = "F149 - Настройки";
inline constexpr const char* kHdrF2419Program = "1.2 (F2419)";
inline constexpr const char* kHdrF2419Settings = "F2419 - Настройки";

// Combo entries: kind text + drive or mount path + ")".
inline constexpr const char* kDriveFixed = "Локальный диск (";
inline constexpr const char* kDriveCdRom = "CD-ROM дисковод (";
inline constexpr const char* kDriveRemovable = "Съемный диск (";
inline constexpr const char* kDriveNetwork = "Сетевой диск (";

// Status lines after a file was selected.
inline constexpr const char* kCmdReady = window_texts::kReadyCmd;
inline constexpr const char* kHintReady = window_texts::kReadyHint;

// A selected file that cannot be opened (vanished, no access); the hint is
// kCannotOpenPrefix + the file name.
inline constexpr const char* kCmdOpenError = "Ошибка открытия файла!";

// Loading and writing firmware files.
inline constexpr const char* kCannotOpenPrefix = "Не удалось открыть файл ";
inline constexpr const char* kShortFile =
    "Файл короче, чем указано в его заголовке: ожидалось %1 байт, в файле %2.";
// A short file whose selected area is cut: the text names that area.
inline constexpr const char* kShortProgram =
    "Файл короче, чем указано в его заголовке: программа в нём неполная.";
inline constexpr const char* kShortSettings =
    "Файл короче, чем указано в его заголовке: настройки в нём неполные.";
inline constexpr const char* kUnmarkedFile =
    "Заголовок файла не соответствует ни одному виду прошивки БОИ Zarvel.";
inline constexpr const char* kCannotCreatePrefix = "Не удалось создать файл ";
inline constexpr const char* kCannotWritePrefix = "Не удалось записать файл ";
inline constexpr const char* kCannotReplacePrefix = "Не удалось заменить файл ";
// A write failure message is one of the prefixes, the path, kReasonSeparator
// and the reason, so the operator knows what to do about it.
inline constexpr const char* kReasonSeparator = ": ";
inline constexpr const char* kReasonNoSpace = "нет места на диске";
inline constexpr const char* kReasonNoAccess = "нет прав доступа";
inline constexpr const char* kReasonReadOnlyFs =
    "диск доступен только для чтения";
inline constexpr const char* kReasonNoFolder = "папка не найдена";
inline constexpr const char* kReasonNameTooLong = "слишком длинное имя";
inline constexpr const char* kReasonLinkLoop =
    "слишком много символических ссылок";
inline constexpr const char* kReasonSystemCode = "ошибка системы, код ";
// Refusals of a target that must not be replaced.
inline constexpr const char* kReasonReadOnlyFile =
    "файл только для чтения (нет прав на запись в него)";
inline constexpr const char* kReasonIsFolder = "это папка";
inline constexpr const char* kReasonNotRegular =
    "это не обычный файл (устройство, канал или сокет)";
inline constexpr const char* kNoFileName = "Не задано имя файла.";
inline constexpr const char* kUnknownKind = "Неизвестный вид БОИ.";

// tavlin-cli inspect: the report on one firmware file.
inline constexpr const char* kInspectFile = "Файл: ";
inline constexpr const char* kInspectSize = "Размер: ";
inline constexpr const char* kInspectBytes = " байт";
inline constexpr const char* kInspectKind = "Вид БОИ: ";
inline constexpr const char* kInspectUnknownKind = "неизвестный";
inline constexpr const char* kInspectHeader = "Заголовок: ";
inline constexpr const char* kInspectMarks = "Метки: ";
inline constexpr const char* kInspectMarkProgram = "программа ";
inline constexpr const char* kInspectMarkSettings = "настройка ";
inline constexpr const char* kInspectAreas = "Области: ";
// Marks and areas name the same two parts of a file.
inline constexpr const char* kInspectAreaProgram = kInspectMarkProgram;
inline constexpr const char* kInspectAreaSettings = kInspectMarkSettings;
inline constexpr const char* kInspectNo = "нет";
inline constexpr const char* kInspectNoAreas = kInspectNo;
inline constexpr const char* kInspectDescription = "Описание: ";
inline constexpr const char* kInspectByHeader = "По заголовку: ";
inline constexpr const char* kInspectNone = kInspectNo;
inline constexpr const char* kInspectYes = "есть";

}  // namespace tavlin::texts
