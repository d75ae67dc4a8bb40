// The UI configuration ("ZorvoConfig.ini"): the input is read as a file's text, every key is
// read through every typed getter and checked against its row of the defaults, the table is
// written and read back, and the defaults are applied.
//
// Besides the sanitizers: what is written reads back as the same table.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"
#include "ui/config/ConfigValues.h"
#include "ui/runtime/RefCounted.h"
#include "ui/util/Screen.h"

using namespace zorvo::fuzz;

namespace {

RefPtr<ZvConfig> Read(const QByteArray& text, bool* read) {
    RefPtr<ZvConfig> config(new ZvConfig(QStringLiteral("/nowhere/ZorvoConfig.ini")));
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    *read = config->ReadText(buffer);
    return config;
}

QByteArray Written(const ZvConfig& config) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FUZZ_CHECK(config.WriteText(buffer), "the table could not be written");
    return buffer.data();
}

void ReadEveryValue(const ZvConfig& config) {
    const QHash<QString, uint32_t> flagNames = {{QStringLiteral("ZV_INFO"), 1},
                                                {QStringLiteral("ZV_TS"), 2}};
    const ZvScreenMetrics metrics(96.0f, 96.0f);
    for (const QString& key : config.GetSortedKeys()) {
        const QString text = config.GetValue(key);
        config.GetString(key, QString());
        config.GetInt(key, 7);
        config.GetDouble(key, 0.5);
        config.GetBool(key, true);
        config.GetColor(key, QColor(Qt::red));
        config.GetEasingCurve(key, QEasingCurve::OutQuad);
        ZvFontSpec font;
        if (config.GetFont(key, font)) {
            font.GetPointSize(12.0f, metrics);
            font.ToText();
        }
        ZvDims dims;
        config.GetOrientationDims(key, 0, dims);
        config.GetOrientationDims(key, 1, dims);
        dims.Resolve(480, 320);
        dims.ToText();
        ZvMargins margins;
        config.GetMargins(key, margins, 1);
        ZvFlagSet flags(flagNames);
        if (config.GetFlags(key, flags)) {
            flags.ToText();
        }
        const zorvo::ConfigDefault* row = zorvo::FindConfigDefault(key);
        if (row != nullptr) {
            zorvo::IsValueOfKind(row->kind, text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    bool read = false;
    RefPtr<ZvConfig> config = Read(text, &read);
    if (!read) {
        FUZZ_CHECK(config->GetSortedKeys().isEmpty(), "a refused text filled the table");
        return 0;
    }
    ReadEveryValue(*config);

    const QByteArray written = Written(*config);
    bool again = false;
    RefPtr<ZvConfig> copy = Read(written, &again);
    FUZZ_CHECK(again || written.isEmpty(), "the written table could not be read");
    const QStringList keys = config->GetSortedKeys();
    FUZZ_CHECK(copy->GetSortedKeys() == keys, "the written table reads back with other keys: " +
                                                  std::to_string(copy->GetSortedKeys().size()) +
                                                  " of " + std::to_string(keys.size()));
    for (const QString& key : keys) {
        FUZZ_CHECK(copy->GetValue(key) == config->GetValue(key),
                   "the value of '" + key.toStdString() + "' reads back as '" +
                       copy->GetValue(key).toStdString() + "', written '" +
                       config->GetValue(key).toStdString() + "'");
    }
    config->ApplyDefaults();
    return 0;
}
