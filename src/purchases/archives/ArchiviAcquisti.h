#pragma once

// The four purchase archives, made once at start-up in the work panel.

#include "purchases/archives/MembriAcquisti.h"

class QWidget;
class TFArchivioBrowser;

// Makes the four archives, hidden, in the work panel (once, at start-up).
void CreaArchiviAcquisto(QWidget *pm);

extern TFArchivioBrowser *FArcFatAcq;
extern TFArchivioBrowser *FDDTAcq;
extern TFArchivioBrowser *FArcOrdFo;
extern TFArchivioBrowser *FArcResi;
