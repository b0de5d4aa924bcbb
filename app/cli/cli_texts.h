// Operator texts of tavlin-cli upload and read.
#pragma once

namespace tavlin::cli_texts {

inline constexpr const char* kProgress = "Прогресс: ";
inline constexpr const char* kNoUnit =
    "БОИ не найден за отведённое время (с): ";
inline constexpr const char* kUnitRefused =
    "БОИ найден, но работа с ним невозможна: ";
inline constexpr const char* kUploadDone = "Загрузка завершена.";
inline constexpr const char* kUploadFailed = "Загрузка не выполнена: ";
inline constexpr const char* kReadDone = "Прошивка БОИ сохранена в файл: ";
inline constexpr const char* kReadFailed =
    "Чтение не выполнено, файл не записан: ";
inline constexpr const char* kFileUnusable = "Файл нельзя загрузить: ";
inline constexpr const char* kUnknownKindInFile =
    "тип БОИ в файле не известен (первый байт ";
inline constexpr const char* kNoAreaToWrite =
    "в файле нет выбранных данных (ни программы, ни настроек)";
inline constexpr const char* kAreaMissing =
    "Внимание: выбранной области нет в файле, она не будет записана: ";
inline constexpr const char* kAreaProgram = "программа";
inline constexpr const char* kAreaSettings = "настройки";
inline constexpr const char* kVerifying = "Проверка записанного...";
inline constexpr const char* kVerifyOk =
    "Проверка пройдена: записанное совпадает с файлом.";
inline constexpr const char* kVerifyMismatch = "Расхождение по адресу ";
inline constexpr const char* kVerifyInFile = ": в файле ";
inline constexpr const char* kVerifyInUnit = ", в БОИ ";
inline constexpr const char* kVerifyReadFailed =
    "Проверка не выполнена: ошибка чтения по адресу ";
inline constexpr const char* kVerifyNotRun =
    "Проверка не выполнена: запись не дошла до конца.";
// OUT cannot be written: the read-out does not start; the writer's reason
// follows.
inline constexpr const char* kOutUnusable = "Чтение не начато: ";
// A failed read-out with --keep-complete: what was kept, and the dialog's
// title that says what is missing.
inline constexpr const char* kReadIncomplete = "Чтение не завершено: ";
inline constexpr const char* kKeptComplete = "Целые области сохранены в файл: ";
inline constexpr const char* kKeptProgramOnly =
    "В файле только программа: настройки не прочитаны.";
inline constexpr const char* kKeptSettingsOnly =
    "В файле только настройки: программа не прочитана.";
inline constexpr const char* kKeepCompleteHint =
    "Прочитанные целиком области можно сохранить с ключом --keep-complete.";
inline constexpr const char* kBadFaults = "Список сбоев: ";
inline constexpr const char* kFaultsNeedSim =
    "Сбои задаются только для моста sim:...";

// tavlin-cli list.
inline constexpr const char* kListBridges =
    "USB-мосты (код производителя 0403):";
inline constexpr const char* kListNoBridges =
    "USB-мосты с кодом производителя 0403 не найдены.";
inline constexpr const char* kListIsUnit = "  - мост БОИ";
inline constexpr const char* kListNoStrings =
    "описание не прочитано (нет доступа к устройству)";
inline constexpr const char* kListSerial = "    серийный номер: ";
inline constexpr const char* kListPlace = "    шина ";
inline constexpr const char* kListPort = ", порт ";
inline constexpr const char* kListOpen = "    открытие: ";
inline constexpr const char* kListFree = "возможно";
inline constexpr const char* kListKernelDriver =
    "возможно (драйвер последовательного порта отключается на время работы)";
inline constexpr const char* kListBusy =
    "невозможно: мост занят другой программой";
inline constexpr const char* kListAccessDenied =
    "невозможно: нет прав доступа к устройству USB (нужно правило udev)";
inline constexpr const char* kListUnknown = "невозможно: ошибка USB";
inline constexpr const char* kListPorts = "    последовательные порты: ";
inline constexpr const char* kListUnitPort = "Порт настроек БОИ: ";
// tavlin-cli list on Windows: the bridges come from the driver library's
// device list, the serial ports from the ports setup class.
inline constexpr const char* kListLocation = "    размещение: ";
inline constexpr const char* kListOpenedElsewhere =
    "невозможно: мост открыт другой программой";
inline constexpr const char* kListSystemPorts = "Последовательные порты: ";

// How a status text that reports a failure begins: the search's and the
// threads' failure texts all start with one of these.
inline constexpr const char* kFailurePrefixes[] = {
    "Ошибка", "Сбой", "Недоступен", "Несоответствие", "Не выбраны",
};

}  // namespace tavlin::cli_texts
