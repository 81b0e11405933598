{"g55":{"c":{{toolOffset}} } }
