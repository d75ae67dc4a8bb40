// A Qt plugin of another interface: the server must refuse it.
#include <QObject>
#include <QtPlugin>

class ZorvoTestOtherPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zorvo.test.NotAnInputMethod/1.0")
};

#include "OtherPlugin.moc"
