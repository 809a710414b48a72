# What the contract editor and the first line dialogs need: the contract statuses, the names of the
# lines of insurance, a starting product per line, and the details of the legal-expenses and
# breakdown-cover lines.

# The contract statuses a contract chooses from (Vertragsdaten.VStId; 0: none). The office edits the
# list; the rows are inserted without keys so that the counter hands out 1, 2, 3 ... on every engine.
CREATE TABLE VStati (VStId counter, Vertragsstatus text(100));
INSERT INTO VStati (Vertragsstatus) VALUES ('Antrag');
INSERT INTO VStati (Vertragsstatus) VALUES ('Aktiv');
INSERT INTO VStati (Vertragsstatus) VALUES ('Ruhend');
INSERT INTO VStati (Vertragsstatus) VALUES ('Gekündigt');
INSERT INTO VStati (Vertragsstatus) VALUES ('Storniert');

# The lines of insurance: a product's iDtId chooses the detail dialog named here. Fixed: the program
# knows one dialog per line, so the rows are not edited.
CREATE TABLE Sys_Details (iDtId int, Detail text(100));
INSERT INTO Sys_Details (iDtId, Detail) VALUES (1, 'KFZ-Versicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (2, 'Hausratversicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (3, 'Haftpflichtversicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (4, 'Rechtsschutzversicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (5, 'Wohngebäudeversicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (6, 'Schutzbrief');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (7, 'Lebensversicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (8, 'Unfallversicherung');
INSERT INTO Sys_Details (iDtId, Detail) VALUES (9, 'Krankenversicherung');

# One product per line, so that a new database can take contracts at once. The life line tells its
# kinds by the product's name (a name beginning with "Risiko" is term life, "Rente" an annuity, any
# other an endowment). The office adds its own products and their commission terms.
INSERT INTO Produkte (Produkt, iDtId) VALUES ('KFZ-Versicherung', 1);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Hausratversicherung', 2);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Privathaftpflichtversicherung', 3);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Rechtsschutzversicherung', 4);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Wohngebäudeversicherung', 5);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Schutzbrief', 6);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Kapitallebensversicherung', 7);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Risikolebensversicherung', 7);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Rentenversicherung', 7);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Unfallversicherung', 8);
INSERT INTO Produkte (Produkt, iDtId) VALUES ('Krankenversicherung', 9);

# Legal expenses: the prior insurance (answer pairs "Ja"/"Nein", who cancelled it) and the cover by
# its clause; Laufzeit is the term in years. The policy number's copy is spelt Vernummer here.
ALTER TABLE Rechtsschutz ADD Vernummer text(50);
ALTER TABLE Rechtsschutz ADD VorVersicherungJa yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD VorVersicherungNein yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD KuendAntrag yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD KuendVers yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD Versumfang text(255);
ALTER TABLE Rechtsschutz ADD VersGesell text(100);
ALTER TABLE Rechtsschutz ADD KuendversNr text(50);
ALTER TABLE Rechtsschutz ADD Para21 yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD Para21a yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD Para26 yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD Para29 yesno DEFAULT 0;
ALTER TABLE Rechtsschutz ADD Laufzeit int;

# Breakdown cover: standard or partner cover with their number plates, and the preliminary motor
# cover granted from DeckungDat at the time of day DeckungZeit (a time on 30.12.1899).
ALTER TABLE Schutzbrief ADD Vernummer text(50);
ALTER TABLE Schutzbrief ADD Standard yesno DEFAULT 0;
ALTER TABLE Schutzbrief ADD Partner yesno DEFAULT 0;
ALTER TABLE Schutzbrief ADD KennzSt text(100);
ALTER TABLE Schutzbrief ADD KennzPa text(255);
ALTER TABLE Schutzbrief ADD Fzeug yesno DEFAULT 0;
ALTER TABLE Schutzbrief ADD Unfall yesno DEFAULT 0;
ALTER TABLE Schutzbrief ADD Schutzbr yesno DEFAULT 0;
ALTER TABLE Schutzbrief ADD DeckungDat datetime;
ALTER TABLE Schutzbrief ADD DeckungZeit datetime;

# The field copy's bookkeeping for the statuses.
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (45, 'VStati.VStId', 0);
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('VStati', 'VStId', 'Vertragsdaten', 'VStId');
