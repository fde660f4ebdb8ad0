#pragma once

// A handheld file taken for import. Before its documents are stored the file is renamed
// ("OR001.txt" becomes "OR001.txt.presa"), so no later poll can take it again, and a note beside
// the tables records the file and the counter its documents advance. The documents are stored
// in one transaction; then the taken file and the note go. A process ended at any step leaves
// the note, and the next start reads the counter: advanced, the documents are stored and the
// taken file goes; not advanced, the file gets its name back and is imported at the next poll.

#include <QString>

namespace db {
class Database;
}

class TPresaInCarico {
  public:
    // Marks `file` as taken; `contatore` is the COUNTERS column its documents advance
    // ("VENDITE" for orders, "ACQUISTI" for loads). std::runtime_error, with the file left as it
    // was, when it cannot be renamed: nothing may be stored then.
    TPresaInCarico(db::Database &db, const QString &file, const QString &contatore);
    // Not concluded (the documents were not stored): the file gets its name back.
    ~TPresaInCarico();
    TPresaInCarico(const TPresaInCarico &) = delete;
    TPresaInCarico &operator=(const TPresaInCarico &) = delete;

    // The documents are stored: the taken file and the note go.
    void concludi();

    // The note's name in DATI.
    static QString nomeNota(); // "PALMARE.IMP"
    // Run at start once the tables are open: settles an import a process did not finish.
    // Returns what to tell the user (empty when there was nothing to settle); std::runtime_error
    // when the files cannot be put right.
    static QString recupera(db::Database &db);

  private:
    void annulla();

    QString m_cartellaDati;
    QString m_file;
    QString m_presa;
    bool m_concluso = false;
};
