# Health contracts: the row of Krankheit holds the previous health and care insurances of the two persons
# to be insured (VP A, VP B) with their waiting periods, the eight person slots of the application (a name
# text and the key of the slot's co-insured row in Mitversicherte, 0 for none) and the cover of VP A and
# VP B: a tariff and a contribution for each of eight benefits.

ALTER TABLE Krankheit ADD Versnummer text(50);
ALTER TABLE Krankheit ADD VorKrankVPA text(100);
ALTER TABLE Krankheit ADD VorKrankVPB text(100);
ALTER TABLE Krankheit ADD VorPflegeVPA text(100);
ALTER TABLE Krankheit ADD VorPflegeVPB text(100);
ALTER TABLE Krankheit ADD WarteztVPA text(255);
ALTER TABLE Krankheit ADD WarteztVPB text(255);
ALTER TABLE Krankheit ADD VonKrVPA datetime;
ALTER TABLE Krankheit ADD BisKrVPA datetime;
ALTER TABLE Krankheit ADD VonKrVPB datetime;
ALTER TABLE Krankheit ADD BisKrVPB datetime;
ALTER TABLE Krankheit ADD VonPfVPA datetime;
ALTER TABLE Krankheit ADD BisPfVPA datetime;
ALTER TABLE Krankheit ADD VonPfVPB datetime;
ALTER TABLE Krankheit ADD BisPfVPB datetime;

# The person slots.
ALTER TABLE Krankheit ADD NameAntragst text(255);
ALTER TABLE Krankheit ADD iMtIdAntragst int;
ALTER TABLE Krankheit ADD NameVPA text(255);
ALTER TABLE Krankheit ADD iMtIdVPA int;
ALTER TABLE Krankheit ADD NameVPB text(255);
ALTER TABLE Krankheit ADD iMtIdVPB int;
ALTER TABLE Krankheit ADD NamePartner text(255);
ALTER TABLE Krankheit ADD iMtIdPartner int;
ALTER TABLE Krankheit ADD NameKind1 text(255);
ALTER TABLE Krankheit ADD iMtIdKind1 int;
ALTER TABLE Krankheit ADD NameKind2 text(255);
ALTER TABLE Krankheit ADD iMtIdKind2 int;
ALTER TABLE Krankheit ADD NameKind3 text(255);
ALTER TABLE Krankheit ADD iMtIdKind3 int;
ALTER TABLE Krankheit ADD NameKind4 text(255);
ALTER TABLE Krankheit ADD iMtIdKind4 int;

# The cover of VP A and VP B.
ALTER TABLE Krankheit ADD TarifVPAArzt text(50);
ALTER TABLE Krankheit ADD BeitragVPAArzt double;
ALTER TABLE Krankheit ADD TarifVPAZahnarzt text(50);
ALTER TABLE Krankheit ADD BeitragVPAZahnarzt double;
ALTER TABLE Krankheit ADD TarifVPAKrankenh text(50);
ALTER TABLE Krankheit ADD BeitragVPAKrankenh double;
ALTER TABLE Krankheit ADD TarifVPATagegeld text(50);
ALTER TABLE Krankheit ADD BeitragVPATagegeld double;
ALTER TABLE Krankheit ADD TarifVPAPflegePfl text(50);
ALTER TABLE Krankheit ADD BeitragVPAPflegePfl double;
ALTER TABLE Krankheit ADD TarifVPAPflegeZus text(50);
ALTER TABLE Krankheit ADD BeitragVPAPflegeZus double;
ALTER TABLE Krankheit ADD TarifVPAKHTagegeld text(50);
ALTER TABLE Krankheit ADD BeitragVPAKHTagegeld double;
ALTER TABLE Krankheit ADD TarifVPAKur text(50);
ALTER TABLE Krankheit ADD BeitragVPAKur double;
ALTER TABLE Krankheit ADD TarifVPBArzt text(50);
ALTER TABLE Krankheit ADD BeitragVPBArzt double;
ALTER TABLE Krankheit ADD TarifVPBZahnarzt text(50);
ALTER TABLE Krankheit ADD BeitragVPBZahnarzt double;
ALTER TABLE Krankheit ADD TarifVPBKrankenh text(50);
ALTER TABLE Krankheit ADD BeitragVPBKrankenh double;
ALTER TABLE Krankheit ADD TarifVPBTagegeld text(50);
ALTER TABLE Krankheit ADD BeitragVPBTagegeld double;
ALTER TABLE Krankheit ADD TarifVPBPflegePfl text(50);
ALTER TABLE Krankheit ADD BeitragVPBPflegePfl double;
ALTER TABLE Krankheit ADD TarifVPBPflegeZus text(50);
ALTER TABLE Krankheit ADD BeitragVPBPflegeZus double;
ALTER TABLE Krankheit ADD TarifVPBKHTagegeld text(50);
ALTER TABLE Krankheit ADD BeitragVPBKHTagegeld double;
ALTER TABLE Krankheit ADD TarifVPBKur text(50);
ALTER TABLE Krankheit ADD BeitragVPBKur double;

# The slots point at their co-insured rows: a row made on a field copy keeps its link.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdAntragst');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdVPA');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdVPB');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdPartner');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdKind1');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdKind2');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdKind3');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Mitversicherte', 'iMtId', 'Krankheit', 'iMtIdKind4');
