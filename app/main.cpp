// windrel: the operator station of the KRM Windrel.
#include "CWinderApp.h"

int main(int argc, char** argv) {
  windrel::CWinderApp app(argc, argv);
  return app.InitInstance();
}
