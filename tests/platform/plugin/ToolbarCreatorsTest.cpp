#include <gmock/gmock.h>

#include <QPluginLoader>

#include "platform/sdk/touch/MTheme.h"

namespace {

const QString kLibrary = QStringLiteral("libzorvo-keyboard");

// The keyboard plugin's style and widget creators register while it is loaded and are gone once
// it is unloaded: nothing in the toolkit's registries points into an unloaded plugin. This test
// binary links the toolbar itself, so its own five creators are there throughout.
TEST(ToolbarCreatorsTest, ThePluginsCreatorsLiveAsLongAsThePlugin) {
    const QStringList own = MStyleCreatorBase::registeredStyles(kLibrary);
    ASSERT_EQ(own.size(), 5);
    QPluginLoader loader(QStringLiteral(ZORVO_KEYBOARD_PLUGIN));
    // Qt keeps a plugin loaded for good unless told otherwise.
    loader.setLoadHints(QLibrary::LoadHints());
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    EXPECT_EQ(MStyleCreatorBase::registeredStyles(kLibrary), own + own);
    ASSERT_TRUE(loader.unload());
    EXPECT_EQ(MStyleCreatorBase::registeredStyles(kLibrary), own);
    EXPECT_NE(MTheme::instance()->style("HandleStyle"), nullptr);
    EXPECT_NE(MWidgetCreatorBase::creator("WidgetBarZorvo"), nullptr);
}

}  // namespace
