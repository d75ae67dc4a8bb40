#include "ui/config/Config.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>

#include "ui/config/ConfigDefaults.h"
#include "ui/util/Strings.h"

ZvConfig::ZvConfig(const QString& filePath)
    : filePath(filePath), codec(QTextCodec::codecForName("UTF-8")) {}

bool ZvConfig::IsCommentLine(const QString& line) {
    for (const QChar c : line) {
        if (!c.isSpace()) {
            return c == QLatin1Char('#');
        }
    }
    return true;
}

bool ZvConfig::ParseLine(const QString& line, QString& key, QString& value) {
    if (IsCommentLine(line) || !line.contains(QLatin1Char('='))) {
        return false;
    }
    const QStringList parts = SplitLimited(line, QStringLiteral("="), 1);
    key = parts[0].trimmed();
    value = parts[1].trimmed();
    return true;
}

bool ZvConfig::ReadText(QIODevice& device) {
    QTextStream stream(&device);
    stream.setCodec(codec);
    if (stream.atEnd()) {
        return false;
    }
    values.clear();
    while (!stream.atEnd()) {
        QString key;
        QString value;
        if (ParseLine(stream.readLine(), key, value)) {
            values.insert(key, value);
        }
    }
    dirty = false;
    return true;
}

bool ZvConfig::WriteText(QIODevice& device) const {
    QTextStream stream(&device);
    stream.setCodec(codec);
    stream.setGenerateByteOrderMark(false);
    for (const QString& key : GetSortedKeys()) {
        stream << key << '=' << values.value(key) << '\n';
    }
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

void ZvConfig::ApplyDefaults() {
    for (const zorvo::ConfigDefault& row : zorvo::kConfigDefaults) {
        const QString key = QString::fromUtf8(row.key);
        if (!values.contains(key)) {
            values.insert(key, QString::fromUtf8(row.value));
            dirty = true;
        }
    }
}

QStringList ZvConfig::GetSortedKeys() const {
    QStringList keys = values.keys();
    // QString's operator< compares UTF-16 code units, whatever the locale.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool ZvConfig::HasKey(const QString& key) const {
    return values.contains(key);
}

QString ZvConfig::GetValue(const QString& key) const {
    return values.value(key);
}

QString ZvConfig::GetString(const QString& key, const QString& defaultValue) const {
    const QString text = GetValue(key);
    return text.isEmpty() ? defaultValue : text;
}

int ZvConfig::GetInt(const QString& key, int defaultValue) const {
    int value = defaultValue;
    zorvo::ParseInt(GetValue(key), value);
    return value;
}

double ZvConfig::GetDouble(const QString& key, double defaultValue) const {
    double value = defaultValue;
    zorvo::ParseReal(GetValue(key), value);
    return value;
}

bool ZvConfig::GetBool(const QString& key, bool defaultValue) const {
    bool value = defaultValue;
    zorvo::ParseBool(GetValue(key), value);
    return value;
}

bool ZvConfig::ReadColor(const QString& key, QColor& out) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    out.setNamedColor(text);
    return true;
}

QColor ZvConfig::GetColor(const QString& key, const QColor& defaultValue) const {
    QColor color;
    return ReadColor(key, color) ? color : defaultValue;
}

bool ZvConfig::ReadEasingCurve(const QString& key, int& out) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    out = LookupEasingCurve(text);
    return true;
}

QEasingCurve::Type ZvConfig::GetEasingCurve(const QString& key,
                                            QEasingCurve::Type defaultValue) const {
    int type = 0;
    return ReadEasingCurve(key, type) ? QEasingCurve::Type(type) : defaultValue;
}

bool ZvConfig::GetFont(const QString& key, ZvFontSpec& spec) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    spec.Parse(text);
    return true;
}

bool ZvConfig::GetOrientationDims(const QString& key, int orientation, ZvDims& out) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    const QHash<QString, ZvDims> table = ParseOrientationDims(text);
    const ZvDims* found = FindOrientationDims(table, orientation == 1 ? "pt" : "ls");
    if (found == nullptr) {
        found = FindOrientationDims(table, "*");
    }
    if (found != nullptr) {
        out = *found;
    }
    return true;
}

bool ZvConfig::GetMargins(const QString& key, ZvMargins& out, int mode) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    const QList<QPoint> points = ParsePointList(text);
    if (points.size() != 2) {
        return false;
    }
    out.left = points[0].x();
    out.right = points[1].x();
    out.top = points[0].y();
    out.bottom = points[1].y();
    out.mode = mode;
    return true;
}

bool ZvConfig::GetFlags(const QString& key, ZvFlagSet& set) const {
    const QString text = GetValue(key);
    if (text.isEmpty()) {
        return false;
    }
    set.Parse(text);
    return true;
}

int ZvConfig::SetValue(const QString& key, const QString& text) {
    QString& stored = values[key];
    const int order = stored.compare(text);
    if (order == 0) {
        return 0;
    }
    dirty = true;
    stored = text;
    return order;
}

int ZvConfig::SetInt(const QString& key, int value) {
    return SetValue(key, QString::number(value));
}

int ZvConfig::SetBool(const QString& key, bool value) {
    return SetInt(key, value ? 1 : 0);
}

int ZvConfig::SetDouble(const QString& key, double value) {
    return SetValue(key, QString::number(value, 'g', 6));
}
