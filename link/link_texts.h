// Operator texts of the bootloader link, each typed once.
#pragma once

namespace tavlin::texts {

// Failure classes of the opening and handshake.
inline constexpr const char* kConnectError = "Ошибка подключения...";
inline constexpr const char* kGarbledAnswerHint =
    "Сбой контрольной суммы ответа БОИ.";
inline constexpr const char* kNoProgrammingModeHint =
    "Недоступен режим программирования.\nПерезагрузите БОИ!";
inline constexpr const char* kWrongKindHint =
    "Несоответствие версии загрузчика программе.";
inline constexpr const char* kNoBridgeWorkerHint = "Ошибка подключения БОИ.";

// Bridge backends.
inline constexpr const char* kUnknownBridge = "Неизвестный мост: ";
inline constexpr const char* kBridgeNotFound = "БОИ не найден.";
inline constexpr const char* kBridgeBusy =
    "Мост БОИ занят другим подключением.";
// No rights to the bridge and no installed rule: the rule to write by hand,
// for the unit's bridge only (vendor 0403 and its description).
inline constexpr const char* kUsbAccessDenied =
    "Нет доступа к USB-мосту БОИ. Добавьте правило udev для моста БОИ "
    "(например, в файл /etc/udev/rules.d/60-tavlin.rules: "
    "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", "
    "ATTRS{product}==\"USB Zarvel\", MODE=\"0660\", GROUP=\"plugdev\", "
    "TAG+=\"uaccess\") и включите пользователя в группу plugdev, затем "
    "выполните \"udevadm control --reload-rules && udevadm trigger\" и "
    "переподключите БОИ.";
// No rights although the package's rule is installed: prefix + the rule's
// path + suffix.
inline constexpr const char* kUsbAccessDeniedRulePrefix =
    "Нет доступа к USB-мосту БОИ. Правило udev установлено (";
inline constexpr const char* kUsbAccessDeniedRuleSuffix =
    "): выполните \"udevadm control --reload-rules && udevadm trigger\" и "
    "переподключите БОИ; без входа в систему за этим компьютером нужна "
    "группа plugdev.";
inline constexpr const char* kUsbOpenError = "Ошибка открытия USB-моста БОИ: ";
inline constexpr const char* kUsbDriverMissing =
    "Не установлен драйвер USB-моста БОИ (библиотека FTD2XX.DLL не "
    "найдена). Установите драйвер D2XX для USB-моста FTDI и "
    "переподключите БОИ.";
inline constexpr const char* kTtyNotFound = "Порт не найден: ";
inline constexpr const char* kTtyAccessDenied = "Нет доступа к порту: ";
inline constexpr const char* kTtyOpenError = "Ошибка открытия порта: ";
inline constexpr const char* kBytesSuffix = " байт)";

}  // namespace tavlin::texts
