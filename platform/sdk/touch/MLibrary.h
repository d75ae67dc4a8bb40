#pragma once

#include <QString>
#include <QStringList>

// A library's registration with the toolkit (its styles and widgets are found under its name).
// Alive while the library is loaded.
class MLibrary {
public:
    explicit MLibrary(const QString& name);
    ~MLibrary();
    MLibrary(const MLibrary&) = delete;
    MLibrary& operator=(const MLibrary&) = delete;

    QString name() const { return name_; }
    // The names of the registrations alive, oldest first.
    static QStringList registeredNames();

private:
    QString name_;
};
