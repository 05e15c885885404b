#pragma once
// Plausible Simplified Chinese content for generated dossiers: names, schools,
// organisations, titles and long texts of a wanted length, all drawn from one Rng.

#include "bench/Rng.h"

#include <QString>

namespace gendb {

class TextMaker {
public:
    explicit TextMaker(Rng &rng) : m_rng(rng) {}

    // A surname drawn by how common it is: 王, 李 and 张 most often.
    QString surname();
    // Surname and one or two characters; female given names when female is true.
    QString personName(bool female);
    // Names joined by "、", as many as fit into maxLength (at least one).
    QString personNames(int maxLength);

    QString city();
    QString school();
    QString subject();
    QString organisation();
    QString society();
    QString post();
    QString partTimePost();
    QString place();
    QString award();
    QString grade();
    QString rank();
    QString certificate(int year);
    QString protectionPeriod();

    // Titles of projects, papers and achievements; kept within maxLength.
    QString title(int maxLength);
    QString conference(int year, int maxLength);
    QString journal(int year, int maxLength);

    // Running text of exactly length characters (sentences, the last one cut
    // to fit), ending in "。"; empty for length < 1.
    QString sentences(int length);

    QString address();
    QString postalCode();
    QString phone();
    QString mobile();
    QString email();

    // Texts as clerks write them (the generator's real-text option).
    // A name with Latin words, a middle dot or both, within maxLength:
    // "Quintessa Holloway", "阿卜杜勒·Maximilianus", "欧阳Maximilianus阿卜杜勒".
    QString latinName(int maxLength);
    // A link as citation sites give them, 200 to 400 characters:
    // "https://kns.example.cn/kcms2/article/abstract?v=...&uniplatform=NZKPT&language=CHS".
    QString citationLink();
    // Running text in `paragraphs` short paragraphs ending in "\r\n" but the last,
    // at most maxLength characters (the paragraphs are fewer when they do not
    // fit); with links set, some paragraphs cite a paper by its link.
    QString paragraphs(int paragraphs, int maxLength, bool links);
    // A unit's full name of exactly length characters, its parts from the
    // top organisation down to the laboratory.
    QString longUnitName(int length);

    // Unit names: a top unit's and a subordinate's name part.
    QString topUnitName();
    QString subUnitName();

private:
    QString digits(int n);

    Rng &m_rng;
};

} // namespace gendb
