# Life contracts: the row of Leben (previous insurances and refused applications of the insured person,
# the contract's features, its premiums) and the tariff details of its kind in one of Kapital (endowment),
# Risiko (term life) or Rente (annuity), each carrying the Leben row's key in iLbId.

ALTER TABLE Leben ADD Versnummer text(50);
ALTER TABLE Leben ADD APerson yesno DEFAULT 0;
ALTER TABLE Leben ADD Fond yesno DEFAULT 0;
ALTER TABLE Leben ADD Zusatz yesno DEFAULT 0;
ALTER TABLE Leben ADD Dynamik yesno DEFAULT 0;
ALTER TABLE Leben ADD DynHoehe int;
ALTER TABLE Leben ADD BezugLeben text(50);
ALTER TABLE Leben ADD BezugTod text(50);
ALTER TABLE Leben ADD Ueberschuss text(50);
ALTER TABLE Leben ADD VorVersJa yesno DEFAULT 0;
ALTER TABLE Leben ADD VorVersNein yesno DEFAULT 0;
ALTER TABLE Leben ADD VorVersGesell text(100);
ALTER TABLE Leben ADD VorVersSumme double;
ALTER TABLE Leben ADD ZuschlagJa yesno DEFAULT 0;
ALTER TABLE Leben ADD ZuschlagNein yesno DEFAULT 0;
ALTER TABLE Leben ADD ZuschlagGrund text(255);
ALTER TABLE Leben ADD ZuschlagGesell text(100);
ALTER TABLE Leben ADD ZuschlagWann datetime;
ALTER TABLE Leben ADD AblehnungJa yesno DEFAULT 0;
ALTER TABLE Leben ADD AblehnungNein yesno DEFAULT 0;
ALTER TABLE Leben ADD AblehnungGrund text(255);
ALTER TABLE Leben ADD AblehnungGesell text(100);
ALTER TABLE Leben ADD AblehnungWann datetime;
ALTER TABLE Leben ADD GesamtBeitrag double;
ALTER TABLE Leben ADD BeitragZusatz double;

# Endowment.
ALTER TABLE Kapital ADD iLbId int;
ALTER TABLE Kapital ADD Tarif text(50);
ALTER TABLE Kapital ADD Garantiezins text(20);
ALTER TABLE Kapital ADD LaufEnde int;
ALTER TABLE Kapital ADD LaufDauer int;
ALTER TABLE Kapital ADD BeitragEnde int;
ALTER TABLE Kapital ADD BeitragDauer int;
ALTER TABLE Kapital ADD VertrSumme double;
ALTER TABLE Kapital ADD AblaufSumme double;
ALTER TABLE Kapital ADD Beitrag double;
ALTER TABLE Kapital ADD Vorrang yesno DEFAULT 0;
ALTER TABLE Kapital ADD Invest yesno DEFAULT 0;
ALTER TABLE Kapital ADD Bonus yesno DEFAULT 0;
ALTER TABLE Kapital ADD Ansammlung yesno DEFAULT 0;

# Term life.
ALTER TABLE Risiko ADD iLbId int;
ALTER TABLE Risiko ADD Tarif text(50);
ALTER TABLE Risiko ADD LaufEnde int;
ALTER TABLE Risiko ADD LaufDauer int;
ALTER TABLE Risiko ADD BeitragEnde int;
ALTER TABLE Risiko ADD BeitragDauer int;
ALTER TABLE Risiko ADD VertrSumme double;
ALTER TABLE Risiko ADD AblaufSumme double;
ALTER TABLE Risiko ADD Beitrag double;
ALTER TABLE Risiko ADD Vorrang yesno DEFAULT 0;
ALTER TABLE Risiko ADD Invest yesno DEFAULT 0;
ALTER TABLE Risiko ADD Bonus yesno DEFAULT 0;
ALTER TABLE Risiko ADD Ansammlung yesno DEFAULT 0;
ALTER TABLE Risiko ADD Verrechnung yesno DEFAULT 0;

# Annuity.
ALTER TABLE Rente ADD iLbId int;
ALTER TABLE Rente ADD Tarif text(50);
ALTER TABLE Rente ADD Garantiezins text(20);
ALTER TABLE Rente ADD LaufEnde int;
ALTER TABLE Rente ADD LaufDauer int;
ALTER TABLE Rente ADD BeitragEnde int;
ALTER TABLE Rente ADD BeitragDauer int;
ALTER TABLE Rente ADD VertrSumme double;
ALTER TABLE Rente ADD AblaufSumme double;
ALTER TABLE Rente ADD Beitrag double;
ALTER TABLE Rente ADD Vorrang yesno DEFAULT 0;
ALTER TABLE Rente ADD Invest yesno DEFAULT 0;
ALTER TABLE Rente ADD Bonus yesno DEFAULT 0;
ALTER TABLE Rente ADD Ansammlung yesno DEFAULT 0;
ALTER TABLE Rente ADD Brente yesno DEFAULT 0;
ALTER TABLE Rente ADD Drente yesno DEFAULT 0;

# The panels' rows point at their Leben row: a row made on a field copy keeps its link.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Leben', 'iLbId', 'Kapital', 'iLbId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Leben', 'iLbId', 'Risiko', 'iLbId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Leben', 'iLbId', 'Rente', 'iLbId');
