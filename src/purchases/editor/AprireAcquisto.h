#pragma once

// Opening the purchase editors from another screen (the purchase archives). Each call deletes the
// previous editor of its kind (its unsaved new row is dropped with it), makes a new one in the
// main window's work panel `pannello` on the header table given, shows it and returns once its
// set-up has run. The table stays the caller's: open it before the call and keep it open while the
// editor is shown. The editor hides itself when saved or abandoned; a caller refreshes its grid
// then (the editor's `destroyed` or its hide are the signals to watch, or simply the next show).

class QWidget;
class TFAAcqPage;
class TFASemplice;
namespace db {
class Table;
}

// Purchase invoice (`testata` on ACQUISTI) or supplier delivery note (`testata` on BOLLEACQ).
// New: a row is appended to `testata` when the editor shows.
TFAAcqPage *NuovaFatturaAcquisto(QWidget *pannello, db::Table &testata);
TFAAcqPage *NuovoDdtAcquisto(QWidget *pannello, db::Table &testata);
// An existing document: `testata` is positioned on its row (as an archive's grid table is).
TFAAcqPage *ApriAcquisto(QWidget *pannello, db::Table &testata, int Modo);
// The same, found by NUMREG: `testata` is moved to that row (its tag stays as it was). Nullptr
// (nothing opened) when no row of `testata` has that NUMREG.
TFAAcqPage *ApriAcquistoPerNumReg(QWidget *pannello, db::Table &testata, int Modo, int NumReg);

// Deferred purchase invoice on ACQUISTI: a new one (the supplier is chosen in the editor) or the
// stored one at the current row of `testata` / with that NUMREG.
TFASemplice *NuovaFatturaDifferitaAcquisto(QWidget *pannello, db::Table &testata);
TFASemplice *ApriFatturaDifferitaAcquisto(QWidget *pannello, db::Table &testata);
TFASemplice *ApriFatturaDifferitaPerNumReg(QWidget *pannello, db::Table &testata, int NumReg);

// Deletes the purchase editors open on `testata` (before the caller closes or drops it).
void ChiudiEditoriAcquisto(db::Table &testata);
