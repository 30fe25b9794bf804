// The desktop program's main window for a test: the application started with no recent
// files, its frame shown at 500 x 400 on the offscreen platform, the view and the document
// at hand, a test folder for pictures and prompts that answer in place of a person.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "AppFixture.h"
#include "MainFrm.h"
#include "PIXMILLApp.h"
#include "PIXMILLView.h"

namespace pixmill::test {

class WindowFixture : public testing::Test {
  protected:
    void SetUp() override;

    CMainFrame& Frame() { return *m_app.GetMainFrame(); }
    CPIXMILLView& View() { return *Frame().View(); }
    CPIXMILLDoc& Doc() { return m_app.GetDocument(); }
    // What the view's visible part shows now, as 0xFFRRGGBB pixels.
    QImage Painted() {
        return View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TempDir m_dir;
    CScriptedPrompts m_prompts;
    CPIXMILLApp m_app{m_prompts};
};

}  // namespace pixmill::test
