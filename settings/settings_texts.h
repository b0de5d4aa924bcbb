// Every operator text of the unit settings dialog, typed once.
#pragma once

namespace tavlin::settings_texts {

// Window and groups.
inline constexpr const char* kCaption = "Настройка БОИ";
inline constexpr const char* kGroupIdent = " Идентификационная информация ";
inline constexpr const char* kGroupClock = " Установка времени и даты ";
inline constexpr const char* kGroupEdit = " Редактирование идентификации ";
inline constexpr const char* kColumnParam = "Параметр";
inline constexpr const char* kColumnValue = "Значение";

// Connection and clock.
inline constexpr const char* kConnect = "Подключить БОИ Zarvel";
inline constexpr const char* kDisconnect = "Отключить БОИ Zarvel";
inline constexpr const char* kNoLink = "Нет связи!";
inline constexpr const char* kLinkError = "Ошибка связи!";
inline constexpr const char* kPcTime = "Синхронизировать с ПК";
inline constexpr const char* kSetTime = "       Установить время         ";
inline constexpr const char* kTimeDefault = "00:00:00";
inline constexpr const char* kDateDefault = "00.00.00";
// FindUnitComPort's answer when the unit's port is absent.
inline constexpr const char* kNoPort = "Нет";

// Identification editor.
inline constexpr const char* kSaveBoi = "      Записать в БОИ         ";
inline constexpr const char* kLoadBoi = "       Считать из БОИ        ";
inline constexpr const char* kLockedHint = "В некоторых Zarvel изменить нельзя";
inline constexpr const char* kLabelNBoi = "Номер БОИ:";
inline constexpr const char* kLabelMKran = "Марка крана:";
inline constexpr const char* kLabelNKran = "Номер крана:";
inline constexpr const char* kLabelIzgKran = "Изготовитель крана:";
inline constexpr const char* kLabelGodIzgKran = "Год изготовления крана:";
inline constexpr const char* kLabelGrn = "Группа режима нагружения (A):";
inline constexpr const char* kLabelDataUst = "Дата установки РП:";
inline constexpr const char* kLabelOrgProg = "Организация-программатор:";

// List groups and rows.
inline constexpr const char* kListGroupUnit = "Идентификация Zarvel";
inline constexpr const char* kListGroupCrane = "Идентификация крана";

// Invalid input. %s is replaced by the offending text.
inline constexpr const char* kInvalidInteger =
    "'%s' is not a valid integer value";
// Field names in the refusals of values that do not fit their field.
inline constexpr const char* kFieldCraneNumber = "Номер крана";
inline constexpr const char* kFieldYear = "Год изготовления крана";
inline constexpr const char* kFieldGroup = "Группа режима нагружения (A)";
inline constexpr const char* kFieldMake = "Марка крана";
inline constexpr const char* kFieldMaker = "Изготовитель крана";
inline constexpr const char* kFieldOrg = "Организация-программатор";
inline constexpr const char* kFieldDate = "Дата установки РП";
inline constexpr const char* kFieldUnitNumber = "Номер БОИ";
// "<field>: допустимы значения от <min> до <max>"
inline constexpr const char* kRangeFormat =
    "%s: допустимы значения от %d до %d";
// "<field>: не более <n> символов"
inline constexpr const char* kTooLongFormat = "%s: не более %d символов";
// "<field>: недопустимый символ «<c>»"
inline constexpr const char* kBadCharFormat = "%s: недопустимый символ «%s»";
inline constexpr const char* kBadDate =
    "Дата установки РП: нужна дата в виде ДД.ММ.ГГ или 00.00.00";
inline constexpr const char* kBadClockTime =
    "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды 00-59)";
inline constexpr const char* kBadClockDate =
    "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)";
inline constexpr const char* kBadUnitNumber = "Номер БОИ: нужно ровно 7 цифр";

// The command line's own texts.
inline constexpr const char* kCliNoPort =
    "Порт БОИ Zarvel не найден: подключите БОИ по USB или укажите порт "
    "(--port)";
// --port PATH that names nothing, or something other than a serial port.
// %s is replaced by the path.
inline constexpr const char* kCliPortMissing = "Порт %s не найден";
inline constexpr const char* kCliNotAPort =
    "%s не является последовательным портом";
inline constexpr const char* kCliBothClockOptions =
    "Укажите либо --set-pc, либо --set, но не оба";
// A save that failed after the unit took part of it.
inline constexpr const char* kCliWrittenCrane = "В БОИ записаны данные крана";
inline constexpr const char* kCliWrittenCraneAndNumber =
    "В БОИ записаны данные крана и номер БОИ";
inline constexpr const char* kCliNumberNotWritten = "Номер БОИ не записан";
inline constexpr const char* kCliNotReadBack =
    "Записанное не удалось считать обратно";
inline constexpr const char* kCliSetShape =
    "--set: нужно время и дата в виде \"ЧЧ:ММ:СС ДД.ММ.ГГ\"";

}  // namespace tavlin::settings_texts
