// One QApplication for the whole test process, made before any test runs and gone after the
// last one, as WebEngine wants it.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/start_up.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  rovanta::PrepareWebEngineEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
