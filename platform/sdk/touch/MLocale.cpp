/*
 * Holds a locale name, splits it into its parts and formats numbers through QLocale. Each object
 * copies the default name when it is made, so setDefault affects only those created later.
 */
#include "platform/sdk/touch/MLocale.h"

#include <QLocale>

#include "platform/sdk/touch/MComponentData.h"

namespace {

QString& DefaultName() {
    static QString name = QLocale::system().name();
    return name;
}

}  // namespace

MLocale::MLocale(QObject* parent) : QObject(parent), name_(DefaultName()) {}

MLocale::MLocale(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

MLocale::~MLocale() = default;

void MLocale::setDefault(const MLocale& locale) {
    DefaultName() = locale.name();
    // Notified after the default is stored, so a listener that makes an MLocale gets the new name.
    MComponentData::notify(QStringLiteral("locale"), locale.name());
}

QString MLocale::language() const {
    return name_.section('_', 0, 0);
}

QString MLocale::country() const {
    // "pt_BR.UTF-8" gives "BR"; a name without an underscore gives an empty country.
    return name_.section('_', 1, 1).section('.', 0, 0);
}

QString MLocale::formatNumber(qlonglong number) const {
    return QLocale(name_).toString(number);
}

QString MLocale::formatNumber(double number, int maxPrecision) const {
    // A negative precision leaves the format to QLocale's default; otherwise it is the fixed
    // number of decimals.
    return maxPrecision < 0 ? QLocale(name_).toString(number)
                            : QLocale(name_).toString(number, 'f', maxPrecision);
}
