/* till_session.c: the display server as a till program uses it, in functions to copy:
 * KelvoShowRows (request 1), KelvoShowAmounts (request 2) and KelvoOpenDrawer (request 3). They
 * take the till's UTF-16 texts, convert them to code page 1252, refuse a text that would change
 * on the way, and wait at most KELVO_TIMEOUT_MS for the server. main plays a short sale with them:
 * a welcome, an item with the total, and the drawer.
 *
 *   i686-w64-mingw32-gcc -o till_session.exe till_session.c -luser32
 *
 * Exit code 0 when the server handled every request; otherwise the KelvoResult of the first one
 * that failed, with a message.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#define KELVO_WINDOW_CLASS L"TF_Veridazudavuravu"
#define KELVO_SEPARATOR '\xA4' /* "¤" in code page 1252 */
#define KELVO_TIMEOUT_MS 5000

typedef enum {
  KELVO_DONE = 0,        /* the server has handled the request */
  KELVO_NOT_RUNNING = 3, /* no server window: nothing was sent */
  KELVO_NOT_1252 = 4,    /* a text has a character that code page 1252 lacks: nothing was sent */
  KELVO_NO_ANSWER = 5,   /* not handled within KELVO_TIMEOUT_MS, or the server hangs or is gone */
  KELVO_NO_MEMORY = 6
} KelvoResult;

/* Sends request CODE: the fields joined by the separator, in code page 1252, ended by a NUL. */
static KelvoResult KelvoSend(ULONG_PTR code, const wchar_t* const* fields, int count) {
  KelvoResult result = KELVO_DONE;
  size_t room = 1, used = 0;
  char* text;
  int i;
  for (i = 0; i < count; ++i) room += wcslen(fields[i]) + 1; /* 1252 has one byte a character */
  text = malloc(room);
  if (text == NULL) return KELVO_NO_MEMORY;
  for (i = 0; i < count && result == KELVO_DONE; ++i) {
    int length = (int)wcslen(fields[i]), written;
    BOOL lossy = FALSE;
    if (i > 0) text[used++] = KELVO_SEPARATOR;
    if (length == 0) continue;
    /* No best fit: "ł" must not quietly become "l", nor "€" anything but 0x80. */
    written = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, fields[i], length, text + used,
                                  (int)(room - used), NULL, &lossy);
    if (written <= 0 || lossy) {
      result = KELVO_NOT_1252;
    } else {
      used += (size_t)written;
    }
  }
  text[used++] = '\0';

  if (result == KELVO_DONE) {
    HWND server = FindWindowW(KELVO_WINDOW_CLASS, NULL);
    COPYDATASTRUCT request;
    DWORD_PTR answer = 0; /* always 0: it tells nothing about the display or the drawer */
    request.dwData = code;
    request.cbData = (DWORD)used;
    request.lpData = text;
    if (server == NULL) {
      result = KELVO_NOT_RUNNING;
    } else if (SendMessageTimeoutW(server, WM_COPYDATA, 0, (LPARAM)&request, SMTO_ABORTIFHUNG,
                                   KELVO_TIMEOUT_MS, &answer) == 0) {
      result = KELVO_NO_ANSWER;
    }
  }
  free(text);
  return result;
}

/* Two rows, each centred or not as the server is set up. */
KelvoResult KelvoShowRows(const wchar_t* row1, const wchar_t* row2) {
  const wchar_t* fields[2];
  fields[0] = row1;
  fields[1] = row2;
  return KelvoSend(1, fields, 2);
}

/* Two rows of a label at the left and an amount at the right edge. */
KelvoResult KelvoShowAmounts(const wchar_t* label1, const wchar_t* amount1, const wchar_t* label2,
                             const wchar_t* amount2) {
  const wchar_t* fields[4];
  fields[0] = label1;
  fields[1] = amount1;
  fields[2] = label2;
  fields[3] = amount2;
  return KelvoSend(2, fields, 4);
}

/* Opens the cash drawer of the kind set up in the server. */
KelvoResult KelvoOpenDrawer(void) { return KelvoSend(3, NULL, 0); }

static const char* Describe(KelvoResult result) {
  switch (result) {
    case KELVO_DONE:
      return "done";
    case KELVO_NOT_RUNNING:
      return "the display server is not running";
    case KELVO_NOT_1252:
      return "a text has a character that code page 1252 cannot carry";
    case KELVO_NO_ANSWER:
      return "the display server did not answer in time";
    case KELVO_NO_MEMORY:
      return "out of memory";
  }
  return "unknown result";
}

int main(void) {
  KelvoResult result = KelvoShowRows(L"Välkommen!", L"Kassa 1");
  if (result == KELVO_DONE) result = KelvoShowAmounts(L"Kaffe", L"25,00", L"Summa", L"25,00");
  if (result == KELVO_DONE) result = KelvoOpenDrawer();
  if (result != KELVO_DONE) fprintf(stderr, "till_session: %s\n", Describe(result));
  return (int)result;
}
