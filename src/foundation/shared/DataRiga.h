#pragma once

// A line date written the usual way, read from its bytes where a count walks a million lines.

// "dd/mm/yyyy" followed by blanks, a day that exists: its key "yyyymmdd" in `k`, what DataToMyData
// gives for it. False for anything else (another form, an impossible day), which goes through
// DataToMyData.
bool ChiaveDataSemplice(const char *p, int larghezza, char k[8]);
