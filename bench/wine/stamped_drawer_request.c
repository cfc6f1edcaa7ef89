/* stamped_drawer_request.c: sends the display server one drawer request (code 3, no text) and
 * prints the moment it sent it, in microseconds since 1970 (UTC): under Wine the same clock that
 * stamps Linux files, so a script can tell how long after the request a file was written. For
 * bench/wine/printer_drawer_bench.sh.
 *
 *   i686-w64-mingw32-gcc -O2 -static -o stamped_drawer_request.exe stamped_drawer_request.c
 *
 * Exit code 0 when the server answered 0; 3 without a server window; 5 without an answer within
 * 30 s.
 */
#define _WIN32_WINNT 0x0602 /* GetSystemTimePreciseAsFileTime */
#include <windows.h>

#include <stdio.h>

int main(void) {
  static char text[] = ""; /* the closing NUL only */
  COPYDATASTRUCT request;
  FILETIME sent;
  ULARGE_INTEGER ticks;
  DWORD_PTR answer = 1;
  LRESULT delivered;
  HWND server = FindWindowA("TF_Veridazudavuravu", NULL);
  if (server == NULL) return 3;
  request.dwData = 3;
  request.cbData = sizeof text;
  request.lpData = text;
  GetSystemTimePreciseAsFileTime(&sent);
  delivered =
      SendMessageTimeoutA(server, WM_COPYDATA, 0, (LPARAM)&request, SMTO_NORMAL, 30000, &answer);
  ticks.LowPart = sent.dwLowDateTime;
  ticks.HighPart = sent.dwHighDateTime;
  /* FILETIME counts 100 ns from 1601; 11644473600 s lie between 1601 and 1970. */
  printf("%llu\n", (ticks.QuadPart - 116444736000000000ULL) / 10);
  return delivered != 0 && answer == 0 ? 0 : 5;
}
