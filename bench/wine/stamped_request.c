/* stamped_request.c: sends the display server one request, code CODE with the FIELDs joined by
 * the byte 0xA4 and a closing NUL (no fields: the NUL only, as a drawer request comes), and
 * prints the moment it sent it, in microseconds since 1970 (UTC), and the round trip in
 * microseconds: under Wine the moment is on the clock that stamps Linux files and that browsers
 * tell the time by, so a script can tell how long after the request a file was written or a page
 * showed the rows. The fields are taken in the ANSI code page, which is code page 1252 on the
 * tills and under the benchmarks' Wine; the benchmarks send plain ASCII. For the benchmarks in
 * bench/wine.
 *
 *   i686-w64-mingw32-gcc -O2 -static -o stamped_request.exe stamped_request.c
 *   stamped_request.exe CODE [FIELD ...]
 *
 * Exit code 0 when the server answered 0; 2 on bad arguments; 3 without a server window; 5
 * without an answer within 30 s.
 */
#define _WIN32_WINNT 0x0602 /* GetSystemTimePreciseAsFileTime */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long long MicrosecondsSince1970(void) {
  FILETIME now;
  ULARGE_INTEGER ticks;
  GetSystemTimePreciseAsFileTime(&now);
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  /* FILETIME counts 100 ns from 1601; 11644473600 s lie between 1601 and 1970. */
  return (ticks.QuadPart - 116444736000000000ULL) / 10;
}

int main(int argc, char** argv) {
  static char text[4096];
  size_t length = 0;
  int i;
  COPYDATASTRUCT request;
  DWORD_PTR answer = 1;
  LRESULT delivered;
  unsigned long long sent, answered;
  HWND server;
  if (argc < 2) return 2;
  for (i = 2; i < argc; i++) {
    size_t field = strlen(argv[i]);
    if (length + field + 2 > sizeof text) return 2;
    if (i > 2) text[length++] = (char)0xA4;
    memcpy(text + length, argv[i], field);
    length += field;
  }
  text[length++] = '\0';
  server = FindWindowA("TF_Veridazudavuravu", NULL);
  if (server == NULL) return 3;
  request.dwData = strtoul(argv[1], NULL, 10);
  request.cbData = (DWORD)length;
  request.lpData = text;
  sent = MicrosecondsSince1970();
  delivered =
      SendMessageTimeoutA(server, WM_COPYDATA, 0, (LPARAM)&request, SMTO_NORMAL, 30000, &answer);
  answered = MicrosecondsSince1970();
  printf("%llu %llu\n", sent, answered - sent);
  return delivered != 0 && answer == 0 ? 0 : 5;
}
