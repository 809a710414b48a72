# The riders of a life contract (one ZusatzVers row per contract) and its fund portfolio (one Portfolios
# row per fund share).

# Riders: the disability rider (premium waiver Bfr, annuity Buz), the accident-disability rider (UBfr,
# UBuz) with the accident rider (UZV), and a term rider (Risiko). End ages and durations are in years;
# GesamtBeitrag is the sum of the three premiums, which the life contract takes over.
ALTER TABLE ZusatzVers ADD Versnummer text(50);
ALTER TABLE ZusatzVers ADD StandardBuz yesno DEFAULT 0;
ALTER TABLE ZusatzVers ADD ComfortBuz yesno DEFAULT 0;
ALTER TABLE ZusatzVers ADD LstgDynamik yesno DEFAULT 0;
ALTER TABLE ZusatzVers ADD BfrEnde int;
ALTER TABLE ZusatzVers ADD BfrDauer int;
ALTER TABLE ZusatzVers ADD BfrLstgEnde int;
ALTER TABLE ZusatzVers ADD BuzEnde int;
ALTER TABLE ZusatzVers ADD BuzDauer int;
ALTER TABLE ZusatzVers ADD BuzLstgEnde int;
ALTER TABLE ZusatzVers ADD BuzRente double;
ALTER TABLE ZusatzVers ADD BuzBeitrag double;
ALTER TABLE ZusatzVers ADD UBfrEnde int;
ALTER TABLE ZusatzVers ADD UBfrDauer int;
ALTER TABLE ZusatzVers ADD UBuzEnde int;
ALTER TABLE ZusatzVers ADD UBuzDauer int;
ALTER TABLE ZusatzVers ADD UBuzRente double;
ALTER TABLE ZusatzVers ADD UZVEnde int;
ALTER TABLE ZusatzVers ADD UZVDauer int;
ALTER TABLE ZusatzVers ADD UZVSumme double;
ALTER TABLE ZusatzVers ADD UZVBeitrag double;
ALTER TABLE ZusatzVers ADD RisikoZusatz text(255);
ALTER TABLE ZusatzVers ADD RisikoEnde int;
ALTER TABLE ZusatzVers ADD RisikoDauer int;
ALTER TABLE ZusatzVers ADD RisikoSumme double;
ALTER TABLE ZusatzVers ADD RisikoBeitrag double;
ALTER TABLE ZusatzVers ADD GesamtBeitrag double;

# Portfolio: the fund (Fonds.iFoId) and its share in whole percent.
ALTER TABLE Portfolios ADD iFoId int DEFAULT 0;
ALTER TABLE Portfolios ADD Prozent int DEFAULT 0;
ALTER TABLE Portfolios ADD Versnummer text(50);
CREATE INDEX IX_Portfolios_iFoId ON Portfolios (iFoId);

# The field copy's bookkeeping: a portfolio row keeps pointing at its fund.
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Fonds', 'iFoId', 'Portfolios', 'iFoId');
