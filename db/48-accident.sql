# Accident: the prior accident insurance (answer pair "Ja"/"Nein", whom it covered, insurer, policy
# number, expiry and paid-up date), dynamic adjustment (answer pair), the overall net premium, and for
# each of up to four insured persons (columns ending in 1 to 4) the name, the beneficiary flag, the
# progression scale (a key of Progression), nine benefit rows each with a rate (Satz) and a premium
# (Euro), and the person's premium total.
ALTER TABLE Unfall ADD Versnummer text(50);
ALTER TABLE Unfall ADD VorVersJa yesno DEFAULT 0;
ALTER TABLE Unfall ADD VorVersNein yesno DEFAULT 0;
ALTER TABLE Unfall ADD FuerWen text(100);
ALTER TABLE Unfall ADD VorGesell text(100);
ALTER TABLE Unfall ADD VorVersNr text(50);
ALTER TABLE Unfall ADD VorAblauf datetime;
ALTER TABLE Unfall ADD BezahltBis datetime;
ALTER TABLE Unfall ADD DynamikJa yesno DEFAULT 0;
ALTER TABLE Unfall ADD DynamikNein yesno DEFAULT 0;
ALTER TABLE Unfall ADD GesamtPraemie double;

# Person 1.
ALTER TABLE Unfall ADD Person1 text(255);
ALTER TABLE Unfall ADD Bezug1 yesno DEFAULT 0;
ALTER TABLE Unfall ADD iPgId1 int;
ALTER TABLE Unfall ADD Gefahr1 text(50);
ALTER TABLE Unfall ADD Invaliditaet1 double;
ALTER TABLE Unfall ADD Tod1 double;
ALTER TABLE Unfall ADD Unfall1 double;
ALTER TABLE Unfall ADD Krankenhaus1 double;
ALTER TABLE Unfall ADD Tagegeld1 text(50);
ALTER TABLE Unfall ADD Uebergang1 double;
ALTER TABLE Unfall ADD Kosmetik1 double;
ALTER TABLE Unfall ADD Summe1 double;
ALTER TABLE Unfall ADD Gefahr1Euro double;
ALTER TABLE Unfall ADD Gefahr1Satz text(50);
ALTER TABLE Unfall ADD Progression1Euro double;
ALTER TABLE Unfall ADD Progression1Satz text(50);
ALTER TABLE Unfall ADD Invaliditaet1Euro double;
ALTER TABLE Unfall ADD Invaliditaet1Satz text(50);
ALTER TABLE Unfall ADD Tod1Euro double;
ALTER TABLE Unfall ADD Tod1Satz text(50);
ALTER TABLE Unfall ADD Unfall1Euro double;
ALTER TABLE Unfall ADD Unfall1Satz text(50);
ALTER TABLE Unfall ADD Krankenhaus1Euro double;
ALTER TABLE Unfall ADD Krankenhaus1Satz text(50);
ALTER TABLE Unfall ADD Tagegeld1Euro double;
ALTER TABLE Unfall ADD Tagegeld1Satz text(50);
ALTER TABLE Unfall ADD Uebergang1Euro double;
ALTER TABLE Unfall ADD Uebergang1Satz text(50);
ALTER TABLE Unfall ADD Kosmetik1Euro double;
ALTER TABLE Unfall ADD Kosmetik1Satz text(50);

# Person 2.
ALTER TABLE Unfall ADD Person2 text(255);
ALTER TABLE Unfall ADD Bezug2 yesno DEFAULT 0;
ALTER TABLE Unfall ADD iPgId2 int;
ALTER TABLE Unfall ADD Gefahr2 text(50);
ALTER TABLE Unfall ADD Invaliditaet2 double;
ALTER TABLE Unfall ADD Tod2 double;
ALTER TABLE Unfall ADD Unfall2 double;
ALTER TABLE Unfall ADD Krankenhaus2 double;
ALTER TABLE Unfall ADD Tagegeld2 text(50);
ALTER TABLE Unfall ADD Uebergang2 double;
ALTER TABLE Unfall ADD Kosmetik2 double;
ALTER TABLE Unfall ADD Summe2 double;
ALTER TABLE Unfall ADD Gefahr2Euro double;
ALTER TABLE Unfall ADD Gefahr2Satz text(50);
ALTER TABLE Unfall ADD Progression2Euro double;
ALTER TABLE Unfall ADD Progression2Satz text(50);
ALTER TABLE Unfall ADD Invaliditaet2Euro double;
ALTER TABLE Unfall ADD Invaliditaet2Satz text(50);
ALTER TABLE Unfall ADD Tod2Euro double;
ALTER TABLE Unfall ADD Tod2Satz text(50);
ALTER TABLE Unfall ADD Unfall2Euro double;
ALTER TABLE Unfall ADD Unfall2Satz text(50);
ALTER TABLE Unfall ADD Krankenhaus2Euro double;
ALTER TABLE Unfall ADD Krankenhaus2Satz text(50);
ALTER TABLE Unfall ADD Tagegeld2Euro double;
ALTER TABLE Unfall ADD Tagegeld2Satz text(50);
ALTER TABLE Unfall ADD Uebergang2Euro double;
ALTER TABLE Unfall ADD Uebergang2Satz text(50);
ALTER TABLE Unfall ADD Kosmetik2Euro double;
ALTER TABLE Unfall ADD Kosmetik2Satz text(50);

# Person 3.
ALTER TABLE Unfall ADD Person3 text(255);
ALTER TABLE Unfall ADD Bezug3 yesno DEFAULT 0;
ALTER TABLE Unfall ADD iPgId3 int;
ALTER TABLE Unfall ADD Gefahr3 text(50);
ALTER TABLE Unfall ADD Invaliditaet3 double;
ALTER TABLE Unfall ADD Tod3 double;
ALTER TABLE Unfall ADD Unfall3 double;
ALTER TABLE Unfall ADD Krankenhaus3 double;
ALTER TABLE Unfall ADD Tagegeld3 text(50);
ALTER TABLE Unfall ADD Uebergang3 double;
ALTER TABLE Unfall ADD Kosmetik3 double;
ALTER TABLE Unfall ADD Summe3 double;
ALTER TABLE Unfall ADD Gefahr3Euro double;
ALTER TABLE Unfall ADD Gefahr3Satz text(50);
ALTER TABLE Unfall ADD Progression3Euro double;
ALTER TABLE Unfall ADD Progression3Satz text(50);
ALTER TABLE Unfall ADD Invaliditaet3Euro double;
ALTER TABLE Unfall ADD Invaliditaet3Satz text(50);
ALTER TABLE Unfall ADD Tod3Euro double;
ALTER TABLE Unfall ADD Tod3Satz text(50);
ALTER TABLE Unfall ADD Unfall3Euro double;
ALTER TABLE Unfall ADD Unfall3Satz text(50);
ALTER TABLE Unfall ADD Krankenhaus3Euro double;
ALTER TABLE Unfall ADD Krankenhaus3Satz text(50);
ALTER TABLE Unfall ADD Tagegeld3Euro double;
ALTER TABLE Unfall ADD Tagegeld3Satz text(50);
ALTER TABLE Unfall ADD Uebergang3Euro double;
ALTER TABLE Unfall ADD Uebergang3Satz text(50);
ALTER TABLE Unfall ADD Kosmetik3Euro double;
ALTER TABLE Unfall ADD Kosmetik3Satz text(50);

# Person 4.
ALTER TABLE Unfall ADD Person4 text(255);
ALTER TABLE Unfall ADD Bezug4 yesno DEFAULT 0;
ALTER TABLE Unfall ADD iPgId4 int;
ALTER TABLE Unfall ADD Gefahr4 text(50);
ALTER TABLE Unfall ADD Invaliditaet4 double;
ALTER TABLE Unfall ADD Tod4 double;
ALTER TABLE Unfall ADD Unfall4 double;
ALTER TABLE Unfall ADD Krankenhaus4 double;
ALTER TABLE Unfall ADD Tagegeld4 text(50);
ALTER TABLE Unfall ADD Uebergang4 double;
ALTER TABLE Unfall ADD Kosmetik4 double;
ALTER TABLE Unfall ADD Summe4 double;
ALTER TABLE Unfall ADD Gefahr4Euro double;
ALTER TABLE Unfall ADD Gefahr4Satz text(50);
ALTER TABLE Unfall ADD Progression4Euro double;
ALTER TABLE Unfall ADD Progression4Satz text(50);
ALTER TABLE Unfall ADD Invaliditaet4Euro double;
ALTER TABLE Unfall ADD Invaliditaet4Satz text(50);
ALTER TABLE Unfall ADD Tod4Euro double;
ALTER TABLE Unfall ADD Tod4Satz text(50);
ALTER TABLE Unfall ADD Unfall4Euro double;
ALTER TABLE Unfall ADD Unfall4Satz text(50);
ALTER TABLE Unfall ADD Krankenhaus4Euro double;
ALTER TABLE Unfall ADD Krankenhaus4Satz text(50);
ALTER TABLE Unfall ADD Tagegeld4Euro double;
ALTER TABLE Unfall ADD Tagegeld4Satz text(50);
ALTER TABLE Unfall ADD Uebergang4Euro double;
ALTER TABLE Unfall ADD Uebergang4Satz text(50);
ALTER TABLE Unfall ADD Kosmetik4Euro double;
ALTER TABLE Unfall ADD Kosmetik4Satz text(50);

# The persons' scales are keys of Progression.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Progression', 'iPgId', 'Unfall', 'iPgId1');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Progression', 'iPgId', 'Unfall', 'iPgId2');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Progression', 'iPgId', 'Unfall', 'iPgId3');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Progression', 'iPgId', 'Unfall', 'iPgId4');
