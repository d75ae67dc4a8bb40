// The main of the UI and platform tests: a QApplication on the offscreen platform unless one is
// set.
#include <gmock/gmock.h>

#include <QApplication>

#ifdef ZORVO_TEST_WITH_WEBKIT
#include "WebKitLeaks.h"
#endif

// The offscreen platform plugin never frees its screen, an allocation for the lifetime of the
// application; the platform tests' font libraries keep theirs too. Their frames show only with the
// slow unwinder, which these small tests can afford. The platform tests load plugins, and the leak
// checker's record of the dynamic thread-local blocks misreads those of libraries loaded at start
// (ICU's, once Qt's locale code reached it) and crashes at exit: they keep that record off.
extern "C" const char* __asan_default_options() {
#ifdef ZORVO_TEST_LOADS_PLUGINS
    return "fast_unwind_on_malloc=0:intercept_tls_get_addr=0";
#else
    return "fast_unwind_on_malloc=0";
#endif
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n"
#ifdef ZORVO_TEST_FONTCONFIG_LEAKS
           "leak:libfontconfig.so\n"
#endif
#ifdef ZORVO_TEST_WITH_WEBKIT
           ZORVO_TEST_WEBKIT_LEAKS
#endif
        ;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
