// The words the controller keeps for us in its user-data groups ("uda",
// "udb") and tool-changer table ("tuid"), and the tool uuid spread over them.
#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>

// The entry of `group` under `key` read as text (a JSON number as its
// decimal text) and converted with C-style base detection: "0x" hexadecimal,
// a leading 0 octal, otherwise decimal. A missing key, a failed conversion
// or a value beyond 32 bits gives 0.
std::uint32_t userDataWord(const QVariantMap& group, const QString& key);

// Seconds as a word of "udb": truncated toward zero to a 64-bit integer, its
// low 32 bits in lower-case hexadecimal without leading zeros and without
// "0x" (4000 -> "fa0", -1 -> "ffffffff"). A NaN or a value beyond the 64-bit
// range gives "0".
QString secondsWord(double seconds);

// The uuid's 32 lower-case hexadecimal digits, without braces and dashes;
// 32 zeros for the null uuid.
QString toolUuidDigits(const QUuid& uuid);

// "uuid0" ... "uuid3": the 32 digits of toolUuidDigits cut into four pieces
// of 8, in order (the variables of the template that writes "uda").
QVariantMap toolUuidTemplateVars(const QUuid& uuid);

// The uuid whose 32 digits are the four words "0" ... "3" of a "uda" group,
// each read with userDataWord (a missing or unreadable word gives 0).
QUuid toolUuidFromUda(const QVariantMap& uda);

// A "tuid" entry: "0x" followed by exactly 32 hexadecimal digits gives that
// uuid; anything else gives the null uuid.
QUuid toolUuidFromTuid(const QVariant& entry);
