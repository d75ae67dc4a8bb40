#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QHash>
#include <QString>
#include <QStringList>

#include "ui/config/ConfigValues.h"
#include "ui/runtime/RefCounted.h"

class QIODevice;
class QTextCodec;

// The UI framework's configuration: a flat table of text keys and text values, read through
// typed getters. Keys are exact (case matters) and a key may be present with an empty value.
// Getters never fail: an absent, empty or malformed value gives the fallback each one names.
//
// The file holds one "key=value" a line. A line whose first non-blank character is "#", or that
// is blank, is a comment; any other line is cut at its first "=" into a trimmed key and a trimmed
// value (so "a=b=c" is a and b=c, and "#" inside a value is part of it); a line without "=" is
// skipped. A later line of a key replaces an earlier one.
class ZvConfig : public RefCounted {
public:
    // Empty and dirty; the text is read and written as UTF-8.
    explicit ZvConfig(const QString& filePath);
    ZvConfig(const ZvConfig&) = delete;
    ZvConfig& operator=(const ZvConfig&) = delete;

    // The line rules of the file.
    static bool IsCommentLine(const QString& line);
    // False (key and value untouched) for a comment line and a line without "=".
    static bool ParseLine(const QString& line, QString& key, QString& value);

    // Replaces the table by the entries of the device's text and clears the dirty flag. False,
    // the table untouched, when the device holds no text at all (an empty file is no
    // configuration).
    bool ReadText(QIODevice& device);
    // Every key in ascending order of UTF-16 code units (upper case before lower case), as
    // "key=value\n", UTF-8 without a byte-order mark; nothing else. False when the device did not
    // take all of it.
    bool WriteText(QIODevice& device) const;

    // Inserts the default of every row of the default table whose key is absent, in table order,
    // setting the dirty flag when it inserts one; a present key keeps its value, also an empty one.
    void ApplyDefaults();

    // The table differs from what was last read or written.
    bool IsDirty() const { return dirty; }
    // Makes the next save rewrite the file even when no value changed.
    void SetDirty() { dirty = true; }

    // Ascending by UTF-16 code units, as they are written.
    QStringList GetSortedKeys() const;

    bool HasKey(const QString& key) const;
    // Empty when absent.
    QString GetValue(const QString& key) const;
    // The stored text when it is not empty, else the default.
    QString GetString(const QString& key, const QString& defaultValue) const;
    // A base-10 integer; the default for an empty text, a fraction, "0x10", "15s" or beyond 32
    // bits.
    int GetInt(const QString& key, int defaultValue) const;
    // A number in the C locale whatever the host's; the default when empty or not a number.
    double GetDouble(const QString& key, double defaultValue) const;
    // "true"/"false" in any case, else an integer (not 0 = true); the default otherwise.
    bool GetBool(const QString& key, bool defaultValue) const;
    // A non-empty text is read as a colour name into out (an invalid colour when it names none)
    // and gives true; an empty one false, out untouched.
    bool ReadColor(const QString& key, QColor& out) const;
    // The colour of a non-empty text, invalid when it names none (not the default); the default
    // only for an empty text.
    QColor GetColor(const QString& key, const QColor& defaultValue) const;
    // A non-empty text gives its curve type (Linear for an unknown name) and true.
    bool ReadEasingCurve(const QString& key, int& out) const;
    // The curve of a non-empty text, Linear for an unknown name; the default for an empty text.
    QEasingCurve::Type GetEasingCurve(const QString& key, QEasingCurve::Type defaultValue) const;
    // Parses a non-empty text into spec (ZvFontSpec::Parse) and gives true; false for an empty one.
    bool GetFont(const QString& key, ZvFontSpec& spec) const;
    // The size of "pt" for orientation 1 (portrait), else "ls", else "*", copied into out when
    // found. False, out untouched, only for an empty text; true also when no name is found.
    bool GetOrientationDims(const QString& key, int orientation, ZvDims& out) const;
    // Exactly two points fill the record (first x, second x, first y, second y, mode) and give
    // true; any other count false, the record untouched.
    bool GetMargins(const QString& key, ZvMargins& out, int mode) const;
    // Parses a non-empty text into the set's mask and gives true; false for an empty one.
    bool GetFlags(const QString& key, ZvFlagSet& set) const;

    // Inserts the key with an empty value when absent, then stores the text. Nonzero when the
    // stored text changed (and the table is dirty), 0 when it was equal already.
    int SetValue(const QString& key, const QString& text);
    int SetInt(const QString& key, int value);
    // Stored as "1" or "0".
    int SetBool(const QString& key, bool value);
    // Format 'g', 6 significant digits, "." as the decimal point.
    int SetDouble(const QString& key, double value);

private:
    QString filePath;
    QHash<QString, QString> values;
    bool dirty = true;
    QTextCodec* codec;
};
