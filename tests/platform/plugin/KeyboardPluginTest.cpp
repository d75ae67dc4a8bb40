/*
 * Loads the built keyboard plugin, calls the instance function it exports and checks what the
 * resulting object answers: its languages, casts, warnings and locale set-up. The tests go through
 * Start, which deletes the former plugin object, lays out fresh folders and then asks the library
 * for a new object. The library itself stays loaded between tests, so their separation rests on
 * deleting the object and renewing the folders.
 */
#include <gmock/gmock.h>

#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>

#include "PluginTestSupport.h"
#include "platform/sdk/im/MAbstractInputMethodSettings.h"
#include "platform/sdk/im/MInputMethodPlugin.h"
#include "platform/sdk/touch/MLibrary.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using zorvo::test::plugin::KeyboardFolders;
using zorvo::test::plugin::ToolkitEvents;

// Spelled out rather than taken from the interface's header, so a change of the identifier there
// fails the cast and metadata checks instead of altering both sides alike.
constexpr char kIid[] = "com.orila.orilaimframework.MInputMethodPlugin/1.1";

using InstanceFunction = QObject* (*)();

// The built plugin, loaded by path as the server's loader does, and kept loaded for the process.
InstanceFunction PluginInstance() {
    // The lambda runs once for the process. A failed load is kept as null too: the failure is
    // recorded in the test that ran first, and later callers get null without another attempt.
    static InstanceFunction function = [] {
        static QLibrary library(QStringLiteral(ZORVO_KEYBOARD_PLUGIN));
        // With all symbols resolved at load time, a missing one makes load() fail here with a
        // readable message, not at the first call into it.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            ADD_FAILURE() << library.errorString().toStdString();
            return InstanceFunction(nullptr);
        }
        return reinterpret_cast<InstanceFunction>(library.resolve("qt_plugin_instance"));
    }();
    return function;
}

// The warnings written while it exists.
class Warnings {
public:
    Warnings() { previous = qInstallMessageHandler(&Warnings::Handle); }
    ~Warnings() { qInstallMessageHandler(previous); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    // The handler is a plain function without an object, so the list is static. It outlives each
    // Warnings object, and a test has to clear it before counting.
    static QStringList& Texts() {
        static QStringList texts;
        return texts;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) {
            Texts() << text;
        }
    }
    QtMessageHandler previous;
};

// Each test starts the plugin object on its own folders and deletes it at the end.
class KeyboardPluginTest : public testing::Test {
protected:
    KeyboardPluginTest() { MGConfItem::reloadStore(); }
    ~KeyboardPluginTest() override {
        delete object.data();
        folders.reset();
        MGConfItem::reloadStore();
    }

    // The plugin object, started on data folders holding these database files.
    MInputMethodPlugin* Start(const std::vector<std::string>& databases,
                              bool withConfiguration = true) {
        delete object.data();
        // The old folders go before the new ones are made. Assigning directly would build the new
        // object first, and the old one's destructor would then unset the two folder names just
        // stored.
        folders.reset();
        folders = std::make_unique<KeyboardFolders>();
        for (const std::string& file : databases) {
            folders->AddDatabase(file);
        }
        if (!withConfiguration) {
            std::filesystem::remove(folders->Data() + "/ZorvoConfig.ini");
        }
        const InstanceFunction instance = PluginInstance();
        if (!instance) {
            return nullptr;
        }
        object = instance();
        return qobject_cast<MInputMethodPlugin*>(object.data());
    }

    std::unique_ptr<KeyboardFolders> folders;
    QPointer<QObject> object;
};

TEST_F(KeyboardPluginTest, TheEntryAnswersOneObjectUntilItIsDeleted) {
    MInputMethodPlugin* plugin = Start({"EnglishUS.qdb.le"});
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(PluginInstance()(), object.data());
    EXPECT_THAT(plugin->languages(), ElementsAre("English"));

    // The old object's context goes with it; the next call starts on the folders of now.
    QPointer<QObject> first = object;
    plugin = Start({"French.qdb.le", "EnglishUS.qdb.le"});
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(plugin, nullptr);
    EXPECT_THAT(plugin->languages(), ElementsAre("English", "French"));
    EXPECT_EQ(PluginInstance()(), object.data());
}

TEST_F(KeyboardPluginTest, ItNamesItselfAndTheInstalledLanguages) {
    MInputMethodPlugin* plugin = Start({"EnglishUS.qdb.le", "ZorvoEnglishUS.qdb.le",
                                        "Klingon.qdb.le"});
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name(), "ZorvoKeyboard");
    // Two databases of the same language give two entries, and the unknown Klingon file gives
    // none.
    EXPECT_THAT(plugin->languages(), ElementsAre("English", "English"));
    EXPECT_EQ(plugin->supportedStates(), QSet<MInputMethod::HandlerState>{MInputMethod::OnScreen});
    EXPECT_EQ(QPluginLoader(QStringLiteral(ZORVO_KEYBOARD_PLUGIN)).metaData().value("IID"),
              QString::fromLatin1(kIid));
    EXPECT_TRUE(MLibrary::registeredNames().contains("libzorvo-keyboard"));
}

TEST_F(KeyboardPluginTest, TheCastAnswersTheClassTheInterfaceAndItsIdentifier) {
    MInputMethodPlugin* plugin = Start({});
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(object->metaObject()->className(), "ZorvoKeyboardPlugin");
    EXPECT_EQ(object->qt_metacast("ZorvoKeyboardPlugin"), static_cast<void*>(object.data()));
    // The comparison is with the interface pointer turned into void*, since the interface part may
    // lie at another address than the QObject.
    EXPECT_EQ(object->qt_metacast("MInputMethodPlugin"), static_cast<void*>(plugin));
    EXPECT_EQ(object->qt_metacast(kIid), static_cast<void*>(plugin));
    EXPECT_EQ(object->qt_metacast("QObject"), static_cast<void*>(object.data()));
    EXPECT_EQ(object->qt_metacast("MAbstractInputMethod"), nullptr);
}

TEST_F(KeyboardPluginTest, WithoutAConfigurationItStillNamesItselfAndMakesNothing) {
    Warnings warnings;
    Warnings::Texts().clear();
    MInputMethodPlugin* plugin = Start({"EnglishUS.qdb.le"}, false);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name(), "ZorvoKeyboard");
    EXPECT_THAT(plugin->languages(), IsEmpty());
    EXPECT_EQ(plugin->supportedStates(), QSet<MInputMethod::HandlerState>{MInputMethod::OnScreen});
    EXPECT_THAT(Warnings::Texts(), IsEmpty());
    EXPECT_EQ(plugin->createInputMethod(nullptr, nullptr), nullptr);
    // Asking for the input method adds the first warning, asking for the settings below the
    // second; the queries above add none.
    EXPECT_EQ(Warnings::Texts().size(), 1);
    EXPECT_EQ(plugin->createInputMethodSettings(), nullptr);
    EXPECT_EQ(Warnings::Texts().size(), 2);
}

TEST_F(KeyboardPluginTest, TheDefaultLocaleIsInstalledOncePerPluginObject) {
    MInputMethodPlugin* plugin = Start({"EnglishUS.qdb.le"});
    ASSERT_NE(plugin, nullptr);
    ToolkitEvents events;
    delete plugin->createInputMethodSettings();
    delete plugin->createInputMethodSettings();
    // The observer counts from after the first Start. Two settings objects give one event, and the
    // count runs on over the second Start, so the new object's event makes 2.
    EXPECT_EQ(events.Count("locale"), 1);

    plugin = Start({"EnglishUS.qdb.le"});
    ASSERT_NE(plugin, nullptr);
    delete plugin->createInputMethodSettings();
    EXPECT_EQ(events.Count("locale"), 2) << "a new object installs it again";
}

}  // namespace
