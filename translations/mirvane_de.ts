<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Board</name>
    <message>
        <source>You can only delete a board if it is empty.
Please erase the board before deleting it.</source>
        <translation>Eine Tafel lässt sich nur löschen, wenn sie leer ist.
Bitte wischen Sie die Tafel leer, bevor Sie sie löschen.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
</context>
<context>
    <name>BoardImageExport</name>
    <message>
        <source>Export Final Board Image</source>
        <translation>Endbild der Tafel exportieren</translation>
    </message>
    <message>
        <source>PNG Files (*.png);;All Files (*)</source>
        <translation>PNG-Dateien (*.png);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Export All Board Images</source>
        <translation>Endbilder aller Tafeln exportieren</translation>
    </message>
    <message>
        <source>%1 already holds images of %2.
Replace them?</source>
        <translation>%1 enthält schon Bilder von %2.
Sollen sie ersetzt werden?</translation>
    </message>
</context>
<context>
    <name>BoardWidget</name>
    <message>
        <source>Drawing board: draw with the mouse; R records, S stops, P plays, F1 to F7 choose the tool</source>
        <translation>Zeichentafel: mit der Maus zeichnen; R nimmt auf, S hält an, P spielt ab, F1 bis F7 wählen das Werkzeug</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Mirvane</source>
        <translation>Über Mirvane</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Mirvane Version %1</source>
        <translation>Mirvane Version %1</translation>
    </message>
    <message>
        <source>Copyright (C) the Mirvane developers</source>
        <translation>Copyright (C) die Entwickler von Mirvane</translation>
    </message>
    <message>
        <source>MP3 audio encoding by the LAME encoding engine
(https://lame.sourceforge.io)</source>
        <translation>MP3-Tonkodierung durch die LAME-Kodiermaschine
(https://lame.sourceforge.io)</translation>
    </message>
</context>
<context>
    <name>CCircleInfoDlg</name>
    <message>
        <source>Circle Properties</source>
        <translation>Kreiseigenschaften</translation>
    </message>
    <message>
        <source>Radius</source>
        <translation>Radius</translation>
    </message>
    <message>
        <source>&amp;Click to Determine</source>
        <translation>Per &amp;Klick bestimmen</translation>
    </message>
    <message>
        <source>&amp;Fixed: </source>
        <translation>&amp;Fest: </translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Thi&amp;n</source>
        <translation>D&amp;ünn</translation>
    </message>
    <message>
        <source>Thic&amp;k</source>
        <translation>Dic&amp;k</translation>
    </message>
</context>
<context>
    <name>CGridInfoDlg</name>
    <message>
        <source>Grid Properties</source>
        <translation>Gittereigenschaften</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Abmessungen</translation>
    </message>
    <message>
        <source>&amp;Vertical Cells:</source>
        <translation>&amp;Senkrechte Zellen:</translation>
    </message>
    <message>
        <source>&amp;Horizontal Cells:</source>
        <translation>&amp;Waagerechte Zellen:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>&amp;Grid</source>
        <translation>&amp;Gitter</translation>
    </message>
    <message>
        <source>&amp;Lattice w/radius:</source>
        <translation>&amp;Punktraster mit Radius:</translation>
    </message>
</context>
<context>
    <name>CLineSegmentDlg</name>
    <message>
        <source>Line Segment Properties</source>
        <translation>Streckeneigenschaften</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>&amp;Individual Line Segments</source>
        <translation>&amp;Einzelne Strecken</translation>
    </message>
    <message>
        <source>&amp;Series of Connected Line Segments</source>
        <translation>&amp;Folge verbundener Strecken</translation>
    </message>
    <message>
        <source>&amp;Closed Series of Line Segments</source>
        <translation>&amp;Geschlossene Folge von Strecken</translation>
    </message>
    <message>
        <source>Arrowheads</source>
        <translation>Pfeilspitzen</translation>
    </message>
    <message>
        <source>N&amp;one</source>
        <translation>&amp;Keine</translation>
    </message>
    <message>
        <source>One &amp;Direction</source>
        <translation>Eine &amp;Richtung</translation>
    </message>
    <message>
        <source>&amp;Two Directions</source>
        <translation>&amp;Zwei Richtungen</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>Ausrichtung</translation>
    </message>
    <message>
        <source>&amp;Arbitrary</source>
        <translation>&amp;Beliebig</translation>
    </message>
    <message>
        <source>&amp;Vertical</source>
        <translation>&amp;Senkrecht</translation>
    </message>
    <message>
        <source>&amp;Horizontal</source>
        <translation>&amp;Waagerecht</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Thi&amp;n</source>
        <translation>D&amp;ünn</translation>
    </message>
    <message>
        <source>Thic&amp;k</source>
        <translation>Dic&amp;k</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>Position</source>
        <translation>Abspielposition</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
</context>
<context>
    <name>CScribbleView</name>
    <message>
        <source>Slide import cancelled</source>
        <translation>Folienimport abgebrochen</translation>
    </message>
    <message>
        <source>Delete everything after %1 s on this board, and %2 s of sound? This cannot be undone.</source>
        <translation>Alles nach %1 s auf dieser Tafel und %2 s Ton löschen? Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>%1 / Board %2</source>
        <translation>%1 / Tafel %2</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Export abgebrochen</translation>
    </message>
    <message>
        <source>Imported 1 board</source>
        <translation>1 Tafel importiert</translation>
    </message>
    <message>
        <source>Imported %1 boards</source>
        <translation>%1 Tafeln importiert</translation>
    </message>
    <message>
        <source>%1; drawn at %2</source>
        <translation>%1; gezeichnet bei %2</translation>
    </message>
</context>
<context>
    <name>CShortcutsWindow</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>The keys of the board window and the menus&apos; shortcuts</source>
        <translation>Die Tasten des Tafelfensters und die Tastenkürzel der Menüs</translation>
    </message>
    <message>
        <source>Keys and what they do</source>
        <translation>Tasten und was sie tun</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>What they do</source>
        <translation>Was sie tun</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>&amp;New	Ctrl+N</source>
        <translation>&amp;Neu	Strg+N</translation>
    </message>
    <message>
        <source>Create a new document</source>
        <translation>Ein neues Dokument anlegen</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>&amp;Open...	Ctrl+O</source>
        <translation>Ö&amp;ffnen...	Strg+O</translation>
    </message>
    <message>
        <source>Open an existing document</source>
        <translation>Ein vorhandenes Dokument öffnen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close the active document</source>
        <translation>Das aktive Dokument schließen</translation>
    </message>
    <message>
        <source>&amp;Save	Ctrl+S</source>
        <translation>&amp;Speichern	Strg+S</translation>
    </message>
    <message>
        <source>Save the active document</source>
        <translation>Das aktive Dokument speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save the active document with a new name</source>
        <translation>Das aktive Dokument unter einem neuen Namen speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents</source>
        <translation>Das Programm beenden; fragt, ob Dokumente gespeichert werden sollen</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Tastenkürzel</translation>
    </message>
    <message>
        <source>List the keys of the board and what they do</source>
        <translation>Die Tasten der Tafel und ihre Wirkung auflisten</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber Mirvane...</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>Arrange windows so they overlap</source>
        <translation>Fenster überlappend anordnen</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>Arrange windows as non-overlapping tiles</source>
        <translation>Fenster nebeneinander anordnen, ohne Überlappung</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>Arrange icons at the bottom of the window</source>
        <translation>Symbole am unteren Fensterrand anordnen</translation>
    </message>
    <message>
        <source>Ne&amp;xt Window	Ctrl+F6</source>
        <translation>N&amp;ächstes Fenster	Strg+F6</translation>
    </message>
    <message>
        <source>Activate the next board window</source>
        <translation>Das nächste Tafelfenster aktivieren</translation>
    </message>
    <message>
        <source>P&amp;revious Window	Ctrl+Shift+F6</source>
        <translation>&amp;Vorheriges Fenster	Strg+Umschalt+F6</translation>
    </message>
    <message>
        <source>Activate the previous board window</source>
        <translation>Das vorherige Tafelfenster aktivieren</translation>
    </message>
    <message>
        <source>Cl&amp;ose Board Window	Ctrl+F4</source>
        <translation>Tafelfenster sc&amp;hließen	Strg+F4</translation>
    </message>
    <message>
        <source>Close the active board window</source>
        <translation>Das aktive Tafelfenster schließen</translation>
    </message>
    <message>
        <source>Import &amp;Image...</source>
        <translation>Bild &amp;importieren...</translation>
    </message>
    <message>
        <source>Import Sli&amp;des...</source>
        <translation>F&amp;olien importieren...</translation>
    </message>
    <message>
        <source>Make every page of a PDF, or every picture chosen, a new board after this one</source>
        <translation>Jede Seite eines PDF oder jedes gewählte Bild wird eine neue Tafel nach dieser</translation>
    </message>
    <message>
        <source>Export as &amp;Macromedia Flash Video (.SWF)...</source>
        <translation>Als &amp;Macromedia-Flash-Video (.SWF) exportieren...</translation>
    </message>
    <message>
        <source>Write out this video sequence to a .SWF file</source>
        <translation>Diese Videosequenz in eine .SWF-Datei schreiben</translation>
    </message>
    <message>
        <source>Export as &amp;Video...</source>
        <translation>Als &amp;Video exportieren...</translation>
    </message>
    <message>
        <source>Write out this lecture as an MP4 or WebM video</source>
        <translation>Diese Vorlesung als MP4- oder WebM-Video schreiben</translation>
    </message>
    <message>
        <source>Export as &amp;Web Page...</source>
        <translation>Als &amp;Webseite exportieren...</translation>
    </message>
    <message>
        <source>Write the lecture as one web page that plays in any browser</source>
        <translation>Die Vorlesung als eine Webseite schreiben, die in jedem Browser abspielt</translation>
    </message>
    <message>
        <source>&amp;Insert New Board </source>
        <translation>Neue Tafel e&amp;infügen</translation>
    </message>
    <message>
        <source>Inserts a new empty board after the currently board</source>
        <translation>Fügt nach der aktuellen Tafel eine neue, leere Tafel ein</translation>
    </message>
    <message>
        <source>&amp;Delete Current Board</source>
        <translation>Aktuelle Tafel &amp;löschen</translation>
    </message>
    <message>
        <source>Deletes the current board and all of its contents</source>
        <translation>Löscht die aktuelle Tafel mit ihrem ganzen Inhalt</translation>
    </message>
    <message>
        <source>&amp;Swap with Next Board</source>
        <translation>Mit nächster Tafel &amp;tauschen</translation>
    </message>
    <message>
        <source>Swaps the current board&apos;s ordering with the next board</source>
        <translation>Tauscht die aktuelle Tafel mit der nächsten</translation>
    </message>
    <message>
        <source>&amp;Export Final Board Image...</source>
        <translation>&amp;Endbild der Tafel exportieren...</translation>
    </message>
    <message>
        <source>Write the final image of this board to a .PNG file</source>
        <translation>Das Endbild dieser Tafel in eine .PNG-Datei schreiben</translation>
    </message>
    <message>
        <source>Export &amp;All Board Images...</source>
        <translation>Endbilder &amp;aller Tafeln exportieren...</translation>
    </message>
    <message>
        <source>Write the final image of all boards to .PNG files and a .PDF handout</source>
        <translation>Die Endbilder aller Tafeln in .PNG-Dateien und ein .PDF-Handout schreiben</translation>
    </message>
    <message>
        <source>Undo in Current Frame	Z</source>
        <translation>Im aktuellen Zeitpunkt rückgängig	Z</translation>
    </message>
    <message>
        <source>&amp;Kill From Current Frame Onward	K</source>
        <translation>Ab aktuellem Zeitpunkt &amp;löschen	K</translation>
    </message>
    <message>
        <source>Deletes all content from the current frame onward on the current board</source>
        <translation>Löscht auf der aktuellen Tafel alles ab dem aktuellen Zeitpunkt</translation>
    </message>
    <message>
        <source>&amp;Play	P</source>
        <translation>&amp;Abspielen	P</translation>
    </message>
    <message>
        <source>Play from this point forward</source>
        <translation>Ab dieser Stelle abspielen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>&amp;Record	R</source>
        <translation>Au&amp;fnehmen	R</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>&amp;Stop	S</source>
        <translation>&amp;Stopp	S</translation>
    </message>
    <message>
        <source>Stop Playing or Recording</source>
        <translation>Abspielen oder Aufnahme anhalten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Fast &amp;Forward	F</source>
        <translation>&amp;Vorspulen	F</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>Vorspulen</translation>
    </message>
    <message>
        <source>Really Fast Forward	FF</source>
        <translation>Sehr schnell vorspulen	FF</translation>
    </message>
    <message>
        <source>Fast Forward (very fast)</source>
        <translation>Vorspulen (sehr schnell)</translation>
    </message>
    <message>
        <source>Really Fast Forward</source>
        <translation>Sehr schnell vorspulen</translation>
    </message>
    <message>
        <source>Fast &amp;Backward	B</source>
        <translation>&amp;Zurückspulen	B</translation>
    </message>
    <message>
        <source>Fast Backward</source>
        <translation>Zurückspulen</translation>
    </message>
    <message>
        <source>Really Fast Backward	BB</source>
        <translation>Sehr schnell zurückspulen	BB</translation>
    </message>
    <message>
        <source>Fast Backward (very fast)</source>
        <translation>Zurückspulen (sehr schnell)</translation>
    </message>
    <message>
        <source>Really Fast Backward</source>
        <translation>Sehr schnell zurückspulen</translation>
    </message>
    <message>
        <source>&amp;To Beginning	&lt;</source>
        <translation>Zum A&amp;nfang	&lt;</translation>
    </message>
    <message>
        <source>Go to the beginning of this board</source>
        <translation>Zum Anfang dieser Tafel gehen</translation>
    </message>
    <message>
        <source>To Beginning</source>
        <translation>Zum Anfang</translation>
    </message>
    <message>
        <source>To &amp;End	&gt;</source>
        <translation>Zum &amp;Ende	&gt;</translation>
    </message>
    <message>
        <source>Go to the end of this board</source>
        <translation>Zum Ende dieser Tafel gehen</translation>
    </message>
    <message>
        <source>To End</source>
        <translation>Zum Ende</translation>
    </message>
    <message>
        <source>&amp;Pen	F1</source>
        <translation>&amp;Stift	F1</translation>
    </message>
    <message>
        <source>Normal freehand drawing more</source>
        <translation>Normales Freihandzeichnen</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>&amp;Thick Pen	F2</source>
        <translation>&amp;Dicker Stift	F2</translation>
    </message>
    <message>
        <source>Freehand drawing with a thick pen</source>
        <translation>Freihandzeichnen mit dickem Stift</translation>
    </message>
    <message>
        <source>Thick pen</source>
        <translation>Dicker Stift</translation>
    </message>
    <message>
        <source>Line &amp;Segment...	F3</source>
        <translation>Stre&amp;cke...	F3</translation>
    </message>
    <message>
        <source>Draws a line segment after clicking on both endpoints</source>
        <translation>Zeichnet eine Strecke nach Klicks auf beide Endpunkte</translation>
    </message>
    <message>
        <source>Line Segment</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <source>&amp;Circle...	F4</source>
        <translation>&amp;Kreis...	F4</translation>
    </message>
    <message>
        <source>Draws circles by clicking on the centerpoint</source>
        <translation>Zeichnet Kreise per Klick auf den Mittelpunkt</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Kreis</translation>
    </message>
    <message>
        <source>&amp;Grid...	F5</source>
        <translation>&amp;Gitter...	F5</translation>
    </message>
    <message>
        <source>Draws a grid by clicking the two opposite corners</source>
        <translation>Zeichnet ein Gitter per Klick auf zwei gegenüberliegende Ecken</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Gitter</translation>
    </message>
    <message>
        <source>&amp;Erase Rectangle	F6</source>
        <translation>&amp;Rechteck löschen	F6</translation>
    </message>
    <message>
        <source>Erases the contents of a rectangle specified by clicking two opposite corners</source>
        <translation>Löscht den Inhalt eines Rechtecks, das zwei Klicks auf gegenüberliegende Ecken festlegen</translation>
    </message>
    <message>
        <source>Erase rectangle</source>
        <translation>Rechteck löschen</translation>
    </message>
    <message>
        <source>P&amp;ointer	F7</source>
        <translation>&amp;Zeiger	F7</translation>
    </message>
    <message>
        <source>Places a pointer on the screen</source>
        <translation>Setzt einen Zeiger auf den Bildschirm</translation>
    </message>
    <message>
        <source>Pointer</source>
        <translation>Zeiger</translation>
    </message>
    <message>
        <source>Cancel Pending Drawing</source>
        <translation>Angefangene Zeichnung verwerfen</translation>
    </message>
    <message>
        <source>Cancels the current line segment, circle, grid, or rectangle being drawn</source>
        <translation>Verwirft die angefangene Strecke, den Kreis, das Gitter oder das Rechteck</translation>
    </message>
    <message>
        <source>&amp;Black	1</source>
        <translation>&amp;Schwarz	1</translation>
    </message>
    <message>
        <source>Set the current color to black</source>
        <translation>Die aktuelle Farbe auf Schwarz setzen</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>&amp;Red	2</source>
        <translation>&amp;Rot	2</translation>
    </message>
    <message>
        <source>Set the current color to red</source>
        <translation>Die aktuelle Farbe auf Rot setzen</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>&amp;Green	3</source>
        <translation>&amp;Grün	3</translation>
    </message>
    <message>
        <source>Set the current color to green</source>
        <translation>Die aktuelle Farbe auf Grün setzen</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Bl&amp;ue	4</source>
        <translation>B&amp;lau	4</translation>
    </message>
    <message>
        <source>Set the current color to blue</source>
        <translation>Die aktuelle Farbe auf Blau setzen</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Gr&amp;ey	5</source>
        <translation>Gr&amp;au	5</translation>
    </message>
    <message>
        <source>Set the current color to grey</source>
        <translation>Die aktuelle Farbe auf Grau setzen</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Br&amp;own	6</source>
        <translation>Brau&amp;n	6</translation>
    </message>
    <message>
        <source>Set the current color to brown</source>
        <translation>Die aktuelle Farbe auf Braun setzen</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Braun</translation>
    </message>
    <message>
        <source>&amp;Purple	7</source>
        <translation>&amp;Violett	7</translation>
    </message>
    <message>
        <source>Set the current color to purple</source>
        <translation>Die aktuelle Farbe auf Violett setzen</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>&amp;Cyan	8</source>
        <translation>&amp;Cyan	8</translation>
    </message>
    <message>
        <source>Set the current color to cyan</source>
        <translation>Die aktuelle Farbe auf Cyan setzen</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>&amp;Yellow	9</source>
        <translation>G&amp;elb	9</translation>
    </message>
    <message>
        <source>Set the current color to yellow</source>
        <translation>Die aktuelle Farbe auf Gelb setzen</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Toggle &amp;Zoom</source>
        <translation>&amp;Zoom ein/aus</translation>
    </message>
    <message>
        <source>Toggle &amp;SubWindow</source>
        <translation>&amp;Übersichtsfenster ein/aus</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Board</source>
        <translation>&amp;Tafel</translation>
    </message>
    <message>
        <source>&amp;Control</source>
        <translation>&amp;Steuerung</translation>
    </message>
    <message>
        <source>&amp;Mode</source>
        <translation>&amp;Modus</translation>
    </message>
    <message>
        <source>Co&amp;lor</source>
        <translation>Fa&amp;rbe</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
</context>
<context>
    <name>DataExchange</name>
    <message>
        <source>Please enter an integer.</source>
        <translation>Bitte eine ganze Zahl eingeben.</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Bitte eine ganze Zahl zwischen %1 und %2 eingeben.</translation>
    </message>
</context>
<context>
    <name>DocumentManager</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Mirvane Files (*.lec)</source>
        <translation>Mirvane-Dateien (*.lec)</translation>
    </message>
    <message>
        <source>it no longer exists, so it was taken off the recent files</source>
        <translation>die Datei gibt es nicht mehr, daher wurde sie aus den zuletzt geöffneten Dateien genommen</translation>
    </message>
    <message>
        <source>A recovery file could not be read: %1.
%2</source>
        <translation>Eine Wiederherstellungsdatei konnte nicht gelesen werden: %1.
%2</translation>
    </message>
    <message>
        <source>It was kept as %1.</source>
        <translation>Sie wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>It stays at %1.</source>
        <translation>Sie bleibt unter %1.</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>%1 frames, more than a movie can hold (%2)</source>
        <translation>%1 Einzelbilder, mehr als ein Film fassen kann (%2)</translation>
    </message>
    <message>
        <source>%1 shapes and pictures, more than a movie can hold (%2)</source>
        <translation>%1 Formen und Bilder, mehr als ein Film fassen kann (%2)</translation>
    </message>
    <message>
        <source>the movie is larger than 4 GB</source>
        <translation>der Film ist größer als 4 GB</translation>
    </message>
    <message>
        <source>This lecture is too long for a Flash movie: it would have %1 frames, and a movie can hold at most %2 frames, %3 minutes including the 3 seconds between boards.</source>
        <translation>Diese Vorlesung ist zu lang für einen Flash-Film: Sie hätte %1 Einzelbilder, und ein Film fasst höchstens %2 Einzelbilder, %3 Minuten einschließlich der 3 Sekunden zwischen den Tafeln.</translation>
    </message>
    <message>
        <source>Board %1 holds too many drawings for a Flash movie: up to %2 shapes, and a board can have at most %3.</source>
        <translation>Tafel %1 enthält zu viele Zeichnungen für einen Flash-Film: bis zu %2 Formen, und eine Tafel darf höchstens %3 haben.</translation>
    </message>
    <message>
        <source>This lecture holds too many drawings for a Flash movie: up to %1 shapes, pictures and controls, and a movie can have at most %2.</source>
        <translation>Diese Vorlesung enthält zu viele Zeichnungen für einen Flash-Film: bis zu %1 Formen, Bilder und Bedienelemente, und ein Film darf höchstens %2 haben.</translation>
    </message>
    <message>
        <source>Could not export the movie: not enough memory to export it</source>
        <translation>Der Film konnte nicht exportiert werden: nicht genug Speicher für den Export</translation>
    </message>
    <message>
        <source>Could not export the web page: not enough memory to export it</source>
        <translation>Die Webseite konnte nicht exportiert werden: nicht genug Speicher für den Export</translation>
    </message>
    <message>
        <source>The lecture has no board %1.</source>
        <translation>Die Vorlesung hat keine Tafel %1.</translation>
    </message>
    <message>
        <source>Not enough memory for the image of board %1.</source>
        <translation>Nicht genug Speicher für das Bild von Tafel %1.</translation>
    </message>
    <message>
        <source>the PDF could not be started</source>
        <translation>das PDF ließ sich nicht anlegen</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Den Ordner %1 gibt es nicht.</translation>
    </message>
    <message>
        <source>the video module cannot be loaded (%1)</source>
        <translation>das Videomodul lässt sich nicht laden (%1)</translation>
    </message>
    <message>
        <source>Could not export the sound: the MP3 encoder cannot be loaded (%1)</source>
        <translation>Der Ton konnte nicht exportiert werden: Der MP3-Encoder lässt sich nicht laden (%1)</translation>
    </message>
    <message>
        <source>This FFmpeg has no %1 (%2); install Debian&apos;s FFmpeg libraries, which have it</source>
        <translation>Diesem FFmpeg fehlt ein %1 (%2); installieren Sie die FFmpeg-Bibliotheken von Debian, die ihn mitbringen</translation>
    </message>
    <message>
        <source>%1 encoder</source>
        <translation>%1-Encoder</translation>
    </message>
    <message>
        <source>This FFmpeg has no %1 encoder</source>
        <translation>Diesem FFmpeg fehlt der %1-Encoder</translation>
    </message>
    <message>
        <source>Not enough memory to start the %1 encoder</source>
        <translation>Nicht genug Speicher, um den %1-Encoder zu starten</translation>
    </message>
    <message>
        <source>The %1 encoder did not start: %2</source>
        <translation>Der %1-Encoder startete nicht: %2</translation>
    </message>
    <message>
        <source>The %1 encoder failed: %2</source>
        <translation>Der %1-Encoder ist gescheitert: %2</translation>
    </message>
    <message>
        <source>Could not write the video: %1</source>
        <translation>Das Video konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Not enough memory for the video&apos;s pictures</source>
        <translation>Nicht genug Speicher für die Bilder des Videos</translation>
    </message>
    <message>
        <source>The picture converter did not start: %1</source>
        <translation>Der Bildwandler startete nicht: %1</translation>
    </message>
    <message>
        <source>The picture converter failed: %1</source>
        <translation>Der Bildwandler ist gescheitert: %1</translation>
    </message>
    <message>
        <source>The sound converter did not start</source>
        <translation>Der Tonwandler startete nicht</translation>
    </message>
    <message>
        <source>Not enough memory for the video&apos;s sound</source>
        <translation>Nicht genug Speicher für den Ton des Videos</translation>
    </message>
    <message>
        <source>The sound converter failed: %1</source>
        <translation>Der Tonwandler ist gescheitert: %1</translation>
    </message>
    <message>
        <source>Could not export the video: not enough memory to export it</source>
        <translation>Das Video konnte nicht exportiert werden: nicht genug Speicher für den Export</translation>
    </message>
    <message>
        <source>This FFmpeg cannot write %1 files</source>
        <translation>Dieses FFmpeg kann keine %1-Dateien schreiben</translation>
    </message>
    <message>
        <source>Not enough memory for the video&apos;s chapters</source>
        <translation>Nicht genug Speicher für die Kapitel des Videos</translation>
    </message>
    <message>
        <source>Could not write the video</source>
        <translation>Das Video konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>A video&apos;s width and height must be even numbers, not %1x%2</source>
        <translation>Breite und Höhe eines Videos müssen gerade Zahlen sein, nicht %1x%2</translation>
    </message>
    <message>
        <source>Could not export the video: not enough memory for %1x%2 pictures</source>
        <translation>Das Video konnte nicht exportiert werden: nicht genug Speicher für Bilder von %1x%2</translation>
    </message>
</context>
<context>
    <name>ExportFormat</name>
    <message>
        <source>Export as Flash Movie</source>
        <translation>Als Flash-Film exportieren</translation>
    </message>
    <message>
        <source>Macromedia Flash Files (*.swf);;All Files (*.*)</source>
        <translation>Macromedia-Flash-Dateien (*.swf);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Export as Video</source>
        <translation>Als Video exportieren</translation>
    </message>
    <message>
        <source>MP4 Video (*.mp4);;WebM Video (*.webm);;All Files (*.*)</source>
        <translation>MP4-Video (*.mp4);;WebM-Video (*.webm);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>WebM Video (*.webm);;MP4 Video (*.mp4);;All Files (*.*)</source>
        <translation>WebM-Video (*.webm);;MP4-Video (*.mp4);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>web page</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>Export as Web Page</source>
        <translation>Als Webseite exportieren</translation>
    </message>
    <message>
        <source>Web Pages (*.html);;All Files (*.*)</source>
        <translation>Webseiten (*.html);;Alle Dateien (*.*)</translation>
    </message>
</context>
<context>
    <name>ImageImport</name>
    <message>
        <source>All pictures (*.jpg *.jpeg *.bmp *.png *.gif);;JPG Files (*.jpg *.jpeg);;Windows BMP Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif)</source>
        <translation>Alle Bilder (*.jpg *.jpeg *.bmp *.png *.gif);;JPG-Dateien (*.jpg *.jpeg);;Windows-BMP-Dateien (*.bmp);;PNG-Dateien (*.png);;GIF-Dateien (*.gif)</translation>
    </message>
    <message>
        <source>Import Image</source>
        <translation>Bild importieren</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei gibt es nicht</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>die Datei lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>it is not a JPEG, BMP, PNG or GIF picture that can be decoded</source>
        <translation>sie ist kein lesbares JPEG-, BMP-, PNG- oder GIF-Bild</translation>
    </message>
</context>
<context>
    <name>KeyMap</name>
    <message>
        <source>R, S, P</source>
        <translation>R, S, P</translation>
    </message>
    <message>
        <source>record, stop, play (P at a board&apos;s end starts from its beginning)</source>
        <translation>aufnehmen, anhalten, abspielen (P am Ende einer Tafel beginnt von vorn)</translation>
    </message>
    <message>
        <source>F, FF, B, BB</source>
        <translation>F, FF, B, BB</translation>
    </message>
    <message>
        <source>forward and backward at 3 and 10 times, pressed once or twice</source>
        <translation>vor- und zurückspulen mit 3- und 10-facher Geschwindigkeit, einmal oder zweimal gedrückt</translation>
    </message>
    <message>
        <source>&lt; &gt; (comma, full stop)</source>
        <translation>&lt; &gt; (Komma, Punkt)</translation>
    </message>
    <message>
        <source>to the beginning, to the end of the board</source>
        <translation>zum Anfang, zum Ende der Tafel</translation>
    </message>
    <message>
        <source>Z, K</source>
        <translation>Z, K</translation>
    </message>
    <message>
        <source>undo the last action of this tenth of a second; kill from here on (sound too; K asks first)</source>
        <translation>die letzte Aktion dieser Zehntelsekunde rückgängig machen; ab hier alles löschen (auch den Ton; K fragt vorher)</translation>
    </message>
    <message>
        <source>1 to 9</source>
        <translation>1 bis 9</translation>
    </message>
    <message>
        <source>black, red, green, blue, grey, brown, purple, cyan, yellow</source>
        <translation>Schwarz, Rot, Grün, Blau, Grau, Braun, Violett, Cyan, Gelb</translation>
    </message>
    <message>
        <source>F1 to F7</source>
        <translation>F1 bis F7</translation>
    </message>
    <message>
        <source>pen, thick pen, line segment, circle, grid, erase rectangle, pointer (F3 to F5 ask for options)</source>
        <translation>Stift, dicker Stift, Strecke, Kreis, Gitter, Rechteck löschen, Zeiger (F3 bis F5 fragen nach Optionen)</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>ends a series of segments, drops a pending corner; cancels an export</source>
        <translation>beendet eine Folge von Strecken, verwirft eine angefangene Ecke; bricht einen Export ab</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Pfeiltasten</translation>
    </message>
    <message>
        <source>scroll the board while zoomed</source>
        <translation>verschieben die Tafel, solange sie gezoomt ist</translation>
    </message>
    <message>
        <source>Ctrl+click</source>
        <translation>Strg+Klick</translation>
    </message>
    <message>
        <source>on a stroke while stopped: the play head to just after it; the status line says when it was drawn</source>
        <translation>auf einen Strich im Stillstand: die Abspielposition direkt dahinter; die Statuszeile nennt, wann er gezeichnet wurde</translation>
    </message>
</context>
<context>
    <name>LectureFile</name>
    <message>
        <source>not enough memory to open it</source>
        <translation>nicht genug Speicher zum Öffnen</translation>
    </message>
    <message>
        <source>damaged: ends inside the sound</source>
        <translation>beschädigt: endet mitten im Ton</translation>
    </message>
    <message>
        <source>it changed while it was being read</source>
        <translation>sie wurde geändert, während sie gelesen wurde</translation>
    </message>
    <message>
        <source>not enough memory to save it</source>
        <translation>nicht genug Speicher zum Speichern</translation>
    </message>
    <message>
        <source>damaged: %1</source>
        <translation>beschädigt: %1</translation>
    </message>
    <message>
        <source>a picture on board %1 claims %2 bytes, more than the file holds</source>
        <translation>ein Bild auf Tafel %1 gibt %2 Bytes an, mehr als die Datei enthält</translation>
    </message>
    <message>
        <source>board %1 claims %2 events</source>
        <translation>Tafel %1 gibt %2 Ereignisse an</translation>
    </message>
    <message>
        <source>ends inside board %1, which claims %2 events</source>
        <translation>endet mitten in Tafel %1, die %2 Ereignisse angibt</translation>
    </message>
    <message>
        <source>too big to open: its pictures need more than the %1 MB a lecture may use once decoded</source>
        <translation>zu groß zum Öffnen: Ihre Bilder brauchen dekodiert mehr als die %1 MB, die eine Vorlesung belegen darf</translation>
    </message>
    <message>
        <source>no file name was given</source>
        <translation>es wurde kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>das ist ein Ordner, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>das ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it cannot be looked at (%1)</source>
        <translation>sie lässt sich nicht prüfen (%1)</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>den Ordner %1 gibt es nicht</translation>
    </message>
    <message>
        <source>the folder %1 does not take new files (%2)</source>
        <translation>der Ordner %1 nimmt keine neuen Dateien auf (%2)</translation>
    </message>
    <message>
        <source>ends inside the sound</source>
        <translation>endet mitten im Ton</translation>
    </message>
    <message>
        <source>made by another version of Mirvane (file version %1)</source>
        <translation>von einer anderen Version von Mirvane erstellt (Dateiversion %1)</translation>
    </message>
    <message>
        <source>claims %1 boards; a lecture has 1 to %2</source>
        <translation>gibt %1 Tafeln an; eine Vorlesung hat 1 bis %2</translation>
    </message>
    <message>
        <source>ends inside board %1</source>
        <translation>endet mitten in Tafel %1</translation>
    </message>
    <message>
        <source>ends inside its header</source>
        <translation>endet mitten im Dateikopf</translation>
    </message>
    <message>
        <source>not a Mirvane lecture</source>
        <translation>keine Vorlesung von Mirvane</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>Microphone silent</source>
        <translation>Mikrofon stumm</translation>
    </message>
    <message>
        <source>Microphone lost</source>
        <translation>Mikrofon verloren</translation>
    </message>
    <message>
        <source>Speaker lost</source>
        <translation>Lautsprecher verloren</translation>
    </message>
    <message>
        <source>No microphone</source>
        <translation>Kein Mikrofon</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>UF</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>RF</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Microphone level (peak, %1 to 0 dB)</source>
        <translation>Mikrofonpegel (Spitze, %1 bis 0 dB)</translation>
    </message>
    <message>
        <source>Status line</source>
        <translation>Statuszeile</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Mikrofonpegel</translation>
    </message>
    <message>
        <source>Microphone warning</source>
        <translation>Mikrofonwarnung</translation>
    </message>
    <message>
        <source>Recovery file</source>
        <translation>Wiederherstellungsdatei</translation>
    </message>
    <message>
        <source>Caps Lock</source>
        <translation>Feststelltaste</translation>
    </message>
    <message>
        <source>Shown bright while Caps Lock is on</source>
        <translation>Hell, solange die Feststelltaste eingerastet ist</translation>
    </message>
    <message>
        <source>Num Lock</source>
        <translation>Num-Taste</translation>
    </message>
    <message>
        <source>Shown bright while Num Lock is on</source>
        <translation>Hell, solange die Num-Taste eingerastet ist</translation>
    </message>
    <message>
        <source>Scroll Lock</source>
        <translation>Rollen-Taste</translation>
    </message>
    <message>
        <source>Shown bright while Scroll Lock is on</source>
        <translation>Hell, solange die Rollen-Taste eingerastet ist</translation>
    </message>
</context>
<context>
    <name>PositionBar</name>
    <message>
        <source>Play head: click or drag to move it</source>
        <translation>Abspielposition: zum Verschieben klicken oder ziehen</translation>
    </message>
    <message>
        <source>Play head</source>
        <translation>Abspielposition</translation>
    </message>
</context>
<context>
    <name>Recovery</name>
    <message>
        <source>not a Mirvane recovery journal</source>
        <translation>keine Wiederherstellungsdatei von Mirvane</translation>
    </message>
    <message>
        <source>a recovery journal of another version of Mirvane (version %1)</source>
        <translation>eine Wiederherstellungsdatei einer anderen Version von Mirvane (Version %1)</translation>
    </message>
    <message>
        <source>cannot make the folder %1: %2</source>
        <translation>der Ordner %1 lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>the disk does not keep up with the lecture</source>
        <translation>der Datenträger kommt mit der Vorlesung nicht mit</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>cannot sync %1: %2</source>
        <translation>%1 lässt sich nicht auf den Datenträger schreiben: %2</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>%1 lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 lässt sich nicht sperren: %2</translation>
    </message>
    <message>
        <source>cannot name %1: %2</source>
        <translation>%1 lässt sich nicht benennen: %2</translation>
    </message>
    <message>
        <source>another Mirvane holds it</source>
        <translation>ein anderes Mirvane hält sie</translation>
    </message>
    <message>
        <source>%1 is not a journal file</source>
        <translation>%1 ist keine Wiederherstellungsdatei</translation>
    </message>
    <message>
        <source>%1 changed after it was recovered</source>
        <translation>%1 wurde nach der Wiederherstellung geändert</translation>
    </message>
    <message>
        <source>cannot cut %1: %2</source>
        <translation>%1 lässt sich nicht kürzen: %2</translation>
    </message>
    <message>
        <source>the lecture was closed</source>
        <translation>die Vorlesung wurde geschlossen</translation>
    </message>
    <message>
        <source>Recovery off: %1</source>
        <translation>Wiederherstellung aus: %1</translation>
    </message>
    <message>
        <source>%1 is no longer a plain file, so only the work since it was last saved came back, as a new lecture.</source>
        <translation>%1 ist keine gewöhnliche Datei mehr, daher kam nur die Arbeit seit dem letzten Speichern zurück, als neue Vorlesung.</translation>
    </message>
    <message>
        <source>The lecture file %1 is gone, so only the work since it was last saved came back, as a new lecture.</source>
        <translation>Die Vorlesungsdatei %1 ist verschwunden, daher kam nur die Arbeit seit dem letzten Speichern zurück, als neue Vorlesung.</translation>
    </message>
    <message>
        <source>The lecture file %1 has changed since, so only the work since it was last saved came back, as a new lecture.</source>
        <translation>Die Vorlesungsdatei %1 wurde seitdem geändert, daher kam nur die Arbeit seit dem letzten Speichern zurück, als neue Vorlesung.</translation>
    </message>
    <message>
        <source>the journal ends before its lecture is described</source>
        <translation>die Wiederherstellungsdatei endet, bevor ihre Vorlesung beschrieben ist</translation>
    </message>
    <message>
        <source>The lecture file could not be read (%1), so only the work since it was last saved came back, as a new lecture.</source>
        <translation>Die Vorlesungsdatei konnte nicht gelesen werden (%1), daher kam nur die Arbeit seit dem letzten Speichern zurück, als neue Vorlesung.</translation>
    </message>
    <message>
        <source>not enough memory to recover it</source>
        <translation>nicht genug Speicher zum Wiederherstellen</translation>
    </message>
    <message>
        <source>Part of the journal could not be used; the lecture came back as it was before that point.</source>
        <translation>Ein Teil der Wiederherstellungsdatei war nicht zu gebrauchen; die Vorlesung kam so zurück, wie sie davor war.</translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>RecoveryQuestion</name>
    <message>
        <source>no sound</source>
        <translation>kein Ton</translation>
    </message>
    <message>
        <source>%1 s of sound</source>
        <translation>%1 s Ton</translation>
    </message>
    <message>
        <source>%1 min of sound</source>
        <translation>%1 min Ton</translation>
    </message>
    <message>
        <source>no drawing actions</source>
        <translation>keine Zeichenaktionen</translation>
    </message>
    <message>
        <source>1 drawing action</source>
        <translation>1 Zeichenaktion</translation>
    </message>
    <message>
        <source>%1 drawing actions</source>
        <translation>%1 Zeichenaktionen</translation>
    </message>
    <message>
        <source>Mirvane was closed while &apos;%1&apos; had unsaved changes: %2 and %3. Recover it?</source>
        <translation>Mirvane wurde beendet, während „%1“ ungespeicherte Änderungen hatte: %2 und %3. Wiederherstellen?</translation>
    </message>
    <message>
        <source>

No deletes the recovery file.</source>
        <translation>

Nein löscht die Wiederherstellungsdatei.</translation>
    </message>
</context>
<context>
    <name>SlideDeck</name>
    <message>
        <source>PDF pages cannot be read here (%1)</source>
        <translation>PDF-Seiten lassen sich hier nicht lesen (%1)</translation>
    </message>
</context>
<context>
    <name>SlideImport</name>
    <message>
        <source>no pages given</source>
        <translation>keine Seiten angegeben</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a page number (pages count from 1)</source>
        <translation>„%1“ ist keine Seitenzahl (Seiten zählen ab 1)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a range of pages such as 5-7</source>
        <translation>„%1“ ist kein Seitenbereich wie 5-7</translation>
    </message>
    <message>
        <source>the range &apos;%1&apos; runs backwards</source>
        <translation>der Bereich „%1“ läuft rückwärts</translation>
    </message>
    <message>
        <source>more pages than a lecture could hold</source>
        <translation>mehr Seiten, als eine Vorlesung fassen kann</translation>
    </message>
    <message>
        <source>empty or unreadable</source>
        <translation>leer oder unlesbar</translation>
    </message>
    <message>
        <source>not a PDF</source>
        <translation>kein PDF</translation>
    </message>
    <message>
        <source>password-protected</source>
        <translation>passwortgeschützt</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>beschädigt</translation>
    </message>
    <message>
        <source>no pages</source>
        <translation>keine Seiten</translation>
    </message>
    <message>
        <source>damaged: page %1 has no size</source>
        <translation>beschädigt: Seite %1 hat keine Größe</translation>
    </message>
    <message>
        <source>no pictures</source>
        <translation>keine Bilder</translation>
    </message>
    <message>
        <source>not a JPEG, PNG, BMP or GIF picture</source>
        <translation>kein JPEG-, PNG-, BMP- oder GIF-Bild</translation>
    </message>
    <message>
        <source>page %1 does not render</source>
        <translation>Seite %1 lässt sich nicht darstellen</translation>
    </message>
    <message>
        <source>cannot be stored</source>
        <translation>lässt sich nicht speichern</translation>
    </message>
    <message>
        <source>has no page %1 (it has %2)</source>
        <translation>hat keine Seite %1 (nur %2)</translation>
    </message>
    <message>
        <source>%1 pages do not fit: a lecture has at most %2 boards, and %3 more fit in this one</source>
        <translation>%1 Seiten passen nicht: Eine Vorlesung hat höchstens %2 Tafeln, und in diese passen noch %3</translation>
    </message>
    <message>
        <source>%1 pages need %2 MB for their pictures, and this lecture has %3 MB left of the %4 MB its pictures may use</source>
        <translation>%1 Seiten brauchen %2 MB für ihre Bilder, und diese Vorlesung hat von den %4 MB für ihre Bilder noch %3 MB frei</translation>
    </message>
    <message>
        <source>boards are added only while the lecture is stopped</source>
        <translation>Tafeln kommen nur hinzu, während die Vorlesung angehalten ist</translation>
    </message>
    <message>
        <source>not all pages are made</source>
        <translation>nicht alle Seiten sind fertig</translation>
    </message>
    <message>
        <source>the lecture is not a new one</source>
        <translation>die Vorlesung ist keine neue</translation>
    </message>
    <message>
        <source>there is no board %1</source>
        <translation>es gibt keine Tafel %1</translation>
    </message>
</context>
<context>
    <name>SlidesImport</name>
    <message>
        <source>Slides (*.pdf *.jpg *.jpeg *.png *.bmp *.gif);;PDF Files (*.pdf);;All pictures (*.jpg *.jpeg *.bmp *.png *.gif)</source>
        <translation>Folien (*.pdf *.jpg *.jpeg *.png *.bmp *.gif);;PDF-Dateien (*.pdf);;Alle Bilder (*.jpg *.jpeg *.bmp *.png *.gif)</translation>
    </message>
    <message>
        <source>That password does not open %1.
Password:</source>
        <translation>Dieses Passwort öffnet %1 nicht.
Passwort:</translation>
    </message>
    <message>
        <source>%1 is protected by a password.
Password:</source>
        <translation>%1 ist durch ein Passwort geschützt.
Passwort:</translation>
    </message>
    <message>
        <source>Import Slides</source>
        <translation>Folien importieren</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>???</source>
        <translation>???</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>playing</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>fast backward</source>
        <translation>zurückspulen</translation>
    </message>
    <message>
        <source>really fast backward</source>
        <translation>sehr schnell zurückspulen</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>vorspulen</translation>
    </message>
    <message>
        <source>really fast forward</source>
        <translation>sehr schnell vorspulen</translation>
    </message>
    <message>
        <source>pen</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>thick pen</source>
        <translation>dicker Stift</translation>
    </message>
    <message>
        <source>segment</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <source>circle</source>
        <translation>Kreis</translation>
    </message>
    <message>
        <source>grid</source>
        <translation>Gitter</translation>
    </message>
    <message>
        <source>erase rectangle</source>
        <translation>Rechteck löschen</translation>
    </message>
    <message>
        <source>pointer</source>
        <translation>Zeiger</translation>
    </message>
    <message>
        <source>thick segment</source>
        <translation>dicke Strecke</translation>
    </message>
    <message>
        <source>thick circle</source>
        <translation>dicker Kreis</translation>
    </message>
    <message>
        <source>insert image --- click on upper-left and lower-right corners</source>
        <translation>Bild einfügen --- auf die linke obere und die rechte untere Ecke klicken</translation>
    </message>
    <message>
        <source>black</source>
        <translation>schwarz</translation>
    </message>
    <message>
        <source>red</source>
        <translation>rot</translation>
    </message>
    <message>
        <source>green</source>
        <translation>grün</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>blau</translation>
    </message>
    <message>
        <source>grey</source>
        <translation>grau</translation>
    </message>
    <message>
        <source>brown</source>
        <translation>braun</translation>
    </message>
    <message>
        <source>purple</source>
        <translation>violett</translation>
    </message>
    <message>
        <source>cyan</source>
        <translation>cyan</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>gelb</translation>
    </message>
    <message>
        <source>poly-%1</source>
        <translation>Poly-%1</translation>
    </message>
    <message>
        <source>Exporting to %1: %2%, board %3 of %4. ESC=Cancel</source>
        <translation>Export nach %1: %2 %, Tafel %3 von %4. Esc=Abbrechen</translation>
    </message>
    <message>
        <source>Importing slides, page %1 of %2.  ESC=Cancel.</source>
        <translation>Folien werden importiert, Seite %1 von %2.  Esc=Abbrechen.</translation>
    </message>
</context>
<context>
    <name>UserMessage</name>
    <message>
        <source>Could not open %1: %2.</source>
        <translation>%1 konnte nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>Could not save %1: %2.</source>
        <translation>%1 konnte nicht gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>Could not write %1: %2.</source>
        <translation>%1 konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Could not import %1: %2.</source>
        <translation>%1 konnte nicht importiert werden: %2.</translation>
    </message>
    <message>
        <source>Could not export %1: %2.</source>
        <translation>%1 konnte nicht exportiert werden: %2.</translation>
    </message>
    <message>
        <source>Could not make the folder %1: %2.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>Exported %1.</source>
        <translation>%1 exportiert.</translation>
    </message>
    <message>
        <source>%1 saved.</source>
        <translation>%1 gespeichert.</translation>
    </message>
    <message>
        <source>%1 board images and %2 written to %3.</source>
        <translation>%1 Tafelbilder und %2 nach %3 geschrieben.</translation>
    </message>
</context>
</TS>
