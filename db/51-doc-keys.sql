# The keywords of the report templates (Vorlagen/*.rpt) that are read from the database: a keyword
# "#KEYWORD$" shows column ColName of the user's view named Views (its name without "_" and the user
# id), formatted by ColTyp: 1 text, 2 amount, 3 date, 4 integer. Installed data that no program
# writes; like the other Sys_ tables it has no row in Sys_PrimKeyValues and the synchronisation does
# not replay it.
CREATE TABLE Sys_DocKeys (KeyWord text(50), ColName text(64), ColTyp int, Views text(64));
CREATE UNIQUE INDEX IX_Sys_DocKeys_KeyWord ON Sys_DocKeys (KeyWord);

INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('KUNDENNR', 'Kundennr', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('ANREDE', 'Anrede', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('VORNAME', 'Vorname', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('NACHNAME', 'Nachname', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('NAMENSZUSATZ', 'Namenszusatz', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('STRASSE', 'Strasse', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('PLZ', 'Plz', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('ORT', 'Ort', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('LAND', 'Land', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('GEBURTSDATUM', 'Geburtsdatum', 3, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('FAMILIENSTAND', 'Familienstand', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('BERUF', 'Beruf', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('NATIONALITAET', 'Nationalitaet', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('TELEFONPRIV', 'TelefonPriv', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('TELEFONGESCH', 'TelefonGesch', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('HANDY', 'Handy', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('EMAIL', 'eMail', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('KUNDENSTATUS', 'Status', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('BETREUERVORNAME', 'BEVorname', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('BETREUERNAME', 'BEName', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('PARTNERVORNAME', 'PartnerVorname', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('PARTNERNAME', 'PartnerName', 1, 'strViewKunde');
INSERT INTO Sys_DocKeys (KeyWord, ColName, ColTyp, Views) VALUES ('PARTNERGEBURTSTAG', 'PartnerGeburtstag', 3, 'strViewKunde');
