#pragma once

// A conversion started from an archive's button: the question, the all-or-nothing write, the new
// document opened in its editor with its cancel button off, and the conversion followed until the
// editor closes (taken back when it closes without a save).

#include "salesarchives/conversioni/Conversioni.h"

#include <QString>

class TFArchivioBrowser;

void ConvertiDaArchivio(TFArchivioBrowser &a, Destinazione d, const QString &domanda);

// The archive's editors closed, and a conversion they held without a save taken back.
void ChiudiConversioni(TFArchivioBrowser &a);
