/*
 * Passes the arguments to runMain and exits with its result.
 */
#include "app/lib/Main.h"

int main(int argc, char** argv) {
  return tarvok::app::runMain(argc, argv);
}
