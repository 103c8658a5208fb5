// The app tests need a QApplication; they run on Qt's offscreen platform, with one screen of
// 800x600, unless told otherwise.
#include <gtest/gtest.h>

#include <QApplication>

#include "front_end.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", KV_TEST_PLATFORM);
  QApplication app(argc, argv);
  kv::app::SetApplicationIdentity();  // as the program runs
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
