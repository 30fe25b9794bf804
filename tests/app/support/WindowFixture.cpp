/*
 * Starts the application with no recent files and waits until its 500 x 400 frame is exposed.
 */
#include "WindowFixture.h"

#include <QTest>

namespace pixmill::test {

void WindowFixture::SetUp() {
    ClearSettings();
    ASSERT_TRUE(m_app.InitInstance({}));
    Frame().resize(500, 400);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
}

}  // namespace pixmill::test
