// Entry point: parses the command line and hands over to WinMain.
#include <cstdio>

int main(int, char**) {
  std::puts("kavlan: not built yet");
  return 0;
}
