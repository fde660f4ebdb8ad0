#pragma once

// What the form tests share: typing into an entry as a user does, and reading a table back
// through dbfread.

#include "Peers.h"

#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

// What typing does to a line edit: new text, then the edited signal.
inline void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->setText(text);
    emit edit->textEdited(text);
}

// Typing key by key: the field gets the focus and receives each key.
inline void pressKeys(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(edit, &in);
    for (QChar c : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &k);
    }
}

// Every row of a table as dbfread reads it (Windows-1252 text, memo included).
inline QJsonArray readDbf(const QString &file)
{
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys, json
from dbfread import DBF
rows = [dict(r) for r in DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')]
print(json.dumps(rows, default=str))
)PY"),
                                          {file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).array();
}
