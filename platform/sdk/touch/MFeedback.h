#pragma once

#include <QObject>
#include <QString>

// A named feedback (a sound, a vibration) the toolkit plays. The stand-in counts the plays of
// each name and tells the toolkit's event observer ("feedback", name).
class MFeedback : public QObject {
    Q_OBJECT
public:
    explicit MFeedback(QObject* parent = nullptr);
    explicit MFeedback(const QString& name, QObject* parent = nullptr);
    ~MFeedback() override;

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    static int playCount(const QString& name);
    static void resetPlayCounts();

public slots:
    void play();

private:
    QString name_;
};
