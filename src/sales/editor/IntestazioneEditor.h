#pragma once

// The heading row of the document editors and the till: "Image1" narrowed to 100 x 40 (so the
// longest heading fits beside the tools), the title "lname" (returned) and, after a stretch,
// `strumenti`.

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

QLabel *IntestazioneEditor(QHBoxLayout *riga, QWidget *form, const QString &titolo,
                           std::initializer_list<QToolButton *> strumenti);
