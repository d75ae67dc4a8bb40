#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// A value of the platform's configuration service. One store per process, filled on first use
// from the file that ZORVO_GCONF names ("key=value" lines: true/false, whole numbers, "[a, b]"
// lists, anything else text; '#' starts a comment; a bad line is skipped with a warning) and by
// set. An unset key reads as an invalid value: an empty list, an empty text, false.
class MGConfItem : public QObject {
    Q_OBJECT
public:
    explicit MGConfItem(const QString& key, QObject* parent = nullptr);
    ~MGConfItem() override;

    QString key() const { return key_; }
    QVariant value() const;
    QVariant value(const QVariant& defaultValue) const;
    void set(const QVariant& value);
    void unset();

    // A value as the store's file writes it ("true", "[a, b]", "12", "text").
    static QVariant parseValue(const QString& text);
    // Empties the store and reads the ZORVO_GCONF file again; for tests and the server's start.
    static void reloadStore();

signals:
    void valueChanged();

private:
    QString key_;
};
