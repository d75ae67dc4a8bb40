#pragma once

#include <QObject>
#include <QString>

#include <functional>

class MWindow;

// The toolkit's application data: one per process, made by whoever needs the toolkit first.
// It also keeps the current window (the last one shown, for dialogs) and tells an observer of
// the toolkit's events (a feedback played, a banner shown), which the server traces.
class MComponentData : public QObject {
    Q_OBJECT
public:
    // Null before createInstance and after the instance is destroyed.
    static MComponentData* instance();
    // The existing instance when there is one.
    static MComponentData* createInstance(int& argc, char** argv,
                                          const QString& appIdentifier = QString());
    ~MComponentData() override;

    QString appName() const { return appName_; }

    // The last shown window that still exists, or null.
    static MWindow* activeWindow();

    using EventObserver = std::function<void(const QString& event, const QString& name)>;
    static void setEventObserver(EventObserver observer);
    static void notify(const QString& event, const QString& name);

private:
    friend class MWindow;
    explicit MComponentData(const QString& appName);
    static void SetActiveWindow(MWindow* window);
    static void ForgetWindow(MWindow* window);

    QString appName_;
};
