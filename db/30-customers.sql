# Customers and the rows around them: addresses, companies, employers, relatives, co-insured
# persons, outgoing mail, resubmissions, advisers and the customer-number counter. The persons
# themselves (Persadr) come with the rights tables.
#
# References to other rows are integers that hold 0 when there is none; the programs also write -1
# for "none" in places and test "> 0". There are no foreign keys: deletions clear or remove the
# referring rows themselves, in an order that a constraint would refuse. Empty texts are stored as
# NULL. Every table that a field copy hands back has a counter key (see 39-sync-keys.sql).

# Postal addresses, shared: persons, companies, co-insured persons and outgoing mail point to a row
# through their column id. Nothing keeps two identical rows apart; the address panel looks for an
# identical row before it inserts one.
CREATE TABLE Adressen (id counter, Strasse text(100), Land text(50), Plz text(20), Ort text(100));
CREATE INDEX IX_Adressen_Ort ON Adressen (Ort);

# Insurers (VGkz > 0) and other companies such as employers (VGkz = 0); id is the address.
CREATE TABLE Firmen (FId counter, Firma1 text(100), Firma2 text(100), Telefon text(50), Fax text(50),
    email text(100), id int DEFAULT 0, VGkz int DEFAULT 0);
CREATE INDEX IX_Firmen_id ON Firmen (id);

# One employer row per company, shared by every customer employed there, with its bank account.
CREATE TABLE Arbeitgeber (AgID counter, Fid int DEFAULT 0, Kontonr text(50), BLZ text(20), Bank text(100));
CREATE INDEX IX_Arbeitgeber_Fid ON Arbeitgeber (Fid);

# A customer's relatives: the partner and up to six children, and a bank account. AbId is the
# partner's employment type.
CREATE TABLE Angehoerige (AnId counter, PartnerName text(100), PartnerNzSatz text(50),
    PartnerVorname text(100), PartnerGeburtstag datetime, PartnerBeruf text(100), AbId int DEFAULT 0,
    Kind1Name text(100), Kind1Vorname text(100), Kind1NzSatz text(50), Kind1Geb datetime,
    Kind2Name text(100), Kind2Vorname text(100), Kind2NzSatz text(50), Kind2Geb datetime,
    Kind3Name text(100), Kind3Vorname text(100), Kind3NzSatz text(50), Kind3Geb datetime,
    Kind4Name text(100), Kind4Vorname text(100), Kind4NzSatz text(50), Kind4Geb datetime,
    Kind5Name text(100), Kind5Vorname text(100), Kind5NzSatz text(50), Kind5Geb datetime,
    Kind6Name text(100), Kind6Vorname text(100), Kind6NzSatz text(50), Kind6Geb datetime,
    Kontonr text(50), BLZ text(20), Bank text(100));

# The advisers. Name, Vorname and NamensZusatz copy the adviser's person (pid); HrId is the
# commission hierarchy level (-1 once the level was removed, NULL while never set). Computer names
# the computer holding a field copy for the adviser, IstDa is 1 while his data is at the master.
CREATE TABLE Betreuer (BeId counter, pid int DEFAULT 0, HrId int, Vorname text(100), Name text(100),
    NamensZusatz text(50), Computer text(100), IstDa int);
CREATE INDEX IX_Betreuer_pid ON Betreuer (pid);

# The customers. Kundennr is a text: digits for a final number, "#<block end>#<n>" for a number
# handed out provisionally on a field copy. It is not unique here: a provisional number becomes a
# final one later, and the customer page checks a new number itself. Arbeitsverhaeltnis holds the
# key of the employment type.
CREATE TABLE Kunden (KdId counter, pid int DEFAULT 0, AnId int DEFAULT 0, AgId int DEFAULT 0,
    Kundennr text(20), BeId int DEFAULT 0, StId int DEFAULT 0, Arbeitsverhaeltnis int DEFAULT 0,
    NaID int DEFAULT 0, Familienstand text(50), Beruf text(100), Geburtsdatum datetime,
    Kontonr text(50), BLZ text(20), Bank text(100), Kontonr2 text(50), BLZ2 text(20), Bank2 text(100));
CREATE INDEX IX_Kunden_pid ON Kunden (pid);
CREATE INDEX IX_Kunden_Kundennr ON Kunden (Kundennr);

# Outgoing letters and faxes. KundenNr links the entry to its customer by number, pid, fid and id
# are the recipient and the address used, wid the resubmission the letter came from.
CREATE TABLE Kundeninfo (KdIn counter, KundenNr text(20), id int DEFAULT 0, pid int DEFAULT 0,
    fid int DEFAULT 0, wid int DEFAULT 0, Stichwort text(100), Bemerkung memo, Ausgang datetime);
CREATE INDEX IX_Kundeninfo_KundenNr ON Kundeninfo (KundenNr);

# Co-insured persons of a contract (iVtId): of a life contract (iLbId) or of a health contract's
# person slots. Kundennr and Versnummer are copies of the customer and policy numbers; Arbeit is the
# employment type as text, not as key.
CREATE TABLE Mitversicherte (iMtId counter, iVtId int DEFAULT 0, iLbId int DEFAULT 0, Kundennr text(20),
    Versnummer text(50), pid int DEFAULT 0, id int DEFAULT 0, NaID int DEFAULT 0, Familie text(50),
    Arbeit text(100), Geburt datetime, GelBeruf text(100), DerzBeruf text(100), Branche text(100),
    Funktion text(100), Konto text(50), BLZ text(20), Bank text(100));
CREATE INDEX IX_Mitversicherte_iVtId ON Mitversicherte (iVtId);

# Resubmissions. KdId holds the customer NUMBER as text (Kunden.Kundennr), not the customer key.
# ErledigtAm 1.1.1999 marks a resubmission that is not done yet.
CREATE TABLE Wiedervorlagen (WdId counter, KdId text(20), pid int DEFAULT 0, Fid int DEFAULT 0,
    BeId int DEFAULT 0, StWort text(100), Notiz memo, ErledigenBis datetime, ErledigtAm datetime,
    Vertragsnr text(50));
CREATE INDEX IX_Wiedervorlagen_KdId ON Wiedervorlagen (KdId);

# The customer-number counter: one row with KdId 1 that the programs only ever update. Kundennummer
# is the last number handed out by the master (or a database of its own); a field copy hands out
# KundenStart + 1 up to KundenMax, the block the master reserved for it, and then provisional
# numbers counted in LfdVorl. The first customer of a new database gets the number 1.
CREATE TABLE Sys_Kundennummer (KdId int PRIMARY KEY, Kundennummer int, KundenStart int, KundenMax int,
    LfdVorl int);
INSERT INTO Sys_Kundennummer (KdId, Kundennummer, KundenStart, KundenMax, LfdVorl) VALUES (1, 0, 0, 0, 0);
