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
inline constexpr const char* kUsbAccessDenied =
    "Нет доступа к USB-мосту БОИ. Добавьте правило udev для устройств с "
    "кодом производителя 0403 (например, SUBSYSTEM==\"usb\", "
    "ATTRS{idVendor}==\"0403\", MODE=\"0660\", GROUP=\"plugdev\") и "
    "включите пользователя в группу plugdev, затем переподключите БОИ.";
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
