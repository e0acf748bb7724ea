// vantortools: the program with its windows.
#include "link/glb.h"
#include <QApplication>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  TGlb glb;
  glb.StartUp();
  return 0;
}
