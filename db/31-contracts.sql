# Contracts, products, commissions, and the tables of the lines of insurance.
#
# Amounts are double precision: the programs write them as "%.2f" texts and add them up themselves.
# Dates are date columns, written as "d.m.Y" texts that the database object converts.

# The broker's products. iDtId is the line of insurance (it chooses a contract's detail dialog),
# -1 when none was chosen; Provision is the unit of dividend ("absolut Betrag", "Promille",
# "Prozent"); multiplikator the payment basis (0, 1, 6, 12, 999).
CREATE TABLE Produkte (iSpId counter, Produkt text(100), iDtId int, GrundlagenText text(100),
    StornoHaftung text(255), Provision text(20), dividend double, multiplikator double, Pauschale double,
    StornoReserve double, Art text(100), MaxLfz int);

# One row per contract of any line. FiD is the insurer, VStId the contract status, BeId the adviser.
# Steuer is the insurance tax as a whole percentage; it arrives as "19.00" and is kept as 19.
# widBeitr is read with the contract but never written.
CREATE TABLE Vertragsdaten (VtId counter, KdId int DEFAULT 0, VStId int DEFAULT 0, FiD int DEFAULT 0,
    iSpId int DEFAULT 0, BeId int DEFAULT 0, Vertragsnummer text(50), Versicherungsbeitrag currency,
    Brutto currency, Beginn datetime, Ende datetime, Steuer int, Ratenzahlungszuschlag text(10),
    Zahlungsweise text(20), Zahlungsart text(10), Bemerkung memo, Nachlass1 double, Nachlass2 double,
    widBeitr double);
CREATE INDEX IX_Vertragsdaten_KdId ON Vertragsdaten (KdId);

# Commission records: the adviser BtId earned it on contract VtId at hierarchy level HrId.
CREATE TABLE Provisionen (PvId counter, VtId int DEFAULT 0, BtId int DEFAULT 0, HrId int,
    Abschluss datetime, abgerechnet datetime, BerGrundlage double, Laufzeit int, ProvBrutto double,
    StornoReserve double, ProvNetto double, Punkte int, Auszahlung double, RestBetrag double, Art text(100));
CREATE INDEX IX_Provisionen_VtId ON Provisionen (VtId);
CREATE INDEX IX_Provisionen_BtId ON Provisionen (BtId);

# The line tables: one row per contract (iVtId) of that line. Kundennr copies the customer number
# so that renumbering a customer reaches them. The details of each line are added with its dialogs.
CREATE TABLE KFZ_Vertrag (KfzId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_KFZ_Vertrag_iVtId ON KFZ_Vertrag (iVtId);
CREATE TABLE Haftpflicht (iHaId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Haftpflicht_iVtId ON Haftpflicht (iVtId);
CREATE TABLE Hausrat (iHsId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Hausrat_iVtId ON Hausrat (iVtId);
CREATE TABLE Elementar (iElId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Elementar_iVtId ON Elementar (iVtId);
CREATE TABLE Wohngebaeude (iWoId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Wohngebaeude_iVtId ON Wohngebaeude (iVtId);
CREATE TABLE Rechtsschutz (RsId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Rechtsschutz_iVtId ON Rechtsschutz (iVtId);
CREATE TABLE Schutzbrief (iShId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Schutzbrief_iVtId ON Schutzbrief (iVtId);
CREATE TABLE Leben (iLbId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Leben_iVtId ON Leben (iVtId);
CREATE TABLE Unfall (iUfId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Unfall_iVtId ON Unfall (iVtId);
CREATE TABLE Krankheit (iKrId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Krankheit_iVtId ON Krankheit (iVtId);
CREATE TABLE Portfolios (iPoId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_Portfolios_iVtId ON Portfolios (iVtId);
CREATE TABLE ZusatzVers (iZuId counter, iVtId int DEFAULT 0, Kundennr text(20));
CREATE INDEX IX_ZusatzVers_iVtId ON ZusatzVers (iVtId);

# The tariff rows of a life contract (endowment, annuity, term life); they carry no customer number.
CREATE TABLE Kapital (iKpId counter, iVtId int DEFAULT 0);
CREATE INDEX IX_Kapital_iVtId ON Kapital (iVtId);
CREATE TABLE Rente (iReId counter, iVtId int DEFAULT 0);
CREATE INDEX IX_Rente_iVtId ON Rente (iVtId);
CREATE TABLE Risiko (iRsId counter, iVtId int DEFAULT 0);
CREATE INDEX IX_Risiko_iVtId ON Risiko (iVtId);
