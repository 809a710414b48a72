# A contract's adviser, whose commission records it is offered for, was never written: every contract
# without one takes its customer's.

UPDATE Vertragsdaten SET BeId = (SELECT Kunden.BeId FROM Kunden WHERE Kunden.KdId = Vertragsdaten.KdId)
    WHERE (BeId IS NULL OR BeId <= 0)
    AND EXISTS (SELECT 1 FROM Kunden WHERE Kunden.KdId = Vertragsdaten.KdId AND Kunden.BeId > 0);
