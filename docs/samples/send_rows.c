/* send_rows.c: the smallest sender. Shows "Hej" and "Välkommen åter" on the customer display.
 *
 *   i686-w64-mingw32-gcc -o send_rows.exe send_rows.c -luser32
 *
 * Exit code 0 when the request was handled, 1 when the server is not running.
 */
#include <windows.h>

#include <stdio.h>

int main(void) {
  /* Code page 1252 bytes: row 1, the separator 0xA4, row 2, and the closing NUL that every C
   * string literal has; 0xE4 is "ä" and 0xE5 "å". Mind that a hexadecimal escape takes every
   * hexadecimal digit after it: "\xA4" "Bulle" needs the break, "\xA4Bulle" reads "\xA4B". */
  static char text[] = "Hej\xA4V\xE4lkommen \xE5ter";
  COPYDATASTRUCT request;
  HWND server = FindWindowA("TF_Veridazudavuravu", NULL);
  if (server == NULL) {
    fprintf(stderr, "send_rows: the display server is not running\n");
    return 1;
  }
  request.dwData = 1;           /* 1: two rows */
  request.cbData = sizeof text; /* the closing NUL included */
  request.lpData = text;
  /* Returns once the server has shown the rows; its answer is always 0. */
  SendMessageA(server, WM_COPYDATA, 0, (LPARAM)&request);
  return 0;
}
