#pragma once

#include <QObject>
#include <QString>

// The toolkit's locale. A default-made locale is the default one: the process locale until
// setDefault (the server's --locale sets it at start). Each setDefault is told to the toolkit's
// event observer ("locale", name).
class MLocale : public QObject {
    Q_OBJECT
public:
    explicit MLocale(QObject* parent = nullptr);
    // name: "ar", "ar_EG", "en_US".
    explicit MLocale(const QString& name, QObject* parent = nullptr);
    ~MLocale() override;

    static void setDefault(const MLocale& locale);

    QString name() const { return name_; }
    // Codes: "ar" and "EG"; the country is empty when the name has none.
    QString language() const;
    QString country() const;
    QString formatNumber(qlonglong number) const;
    QString formatNumber(double number, int maxPrecision = -1) const;

private:
    QString name_;
};
