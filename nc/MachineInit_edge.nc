("mpox","mpoy","mpoz","ofsx","ofsy","ofsz","g55x","g55y","g55z","unit","stat","coor","momo","dist","home","mots","plan","line","path","frmo","prbe","safe","estp","spc","hold","macs","cycs","sps")
{"sr":{"mpox":t,"mpoy":t,"mpoz":t,"mpoa":t,"posx":t,"posy":t,"posz":t,"posa":t,"unit":t,"stat":t,"coor":t,"momo":t,"dist":t,"home":t,"mots":t,"plan":t,"line":t,"path":t,"frmo":t,"prbe":t,"safe":t,"estp":t,"spc":t,"hold":t,"macs":t,"cycs":t,"sps":t,"feed":t, "mark":t}}
({"sr":{"mpox":t,"mpoy":t,"mpoz":t,"posx":t,"posy":t,"posz":t,"unit":t,"stat":t,"coor":t,"momo":t,"dist":t,"home":t,"mots":t,"plan":t,"line":t,"path":t,"frmo":t,"prbe":t,"safe":t,"estp":t,"spc":t,"hold":t,"macs":t,"cycs":t,"sps":t,"feed":t,"fro":t,"spo":t, "mark":t}})
(junction acceleration changed format, leaving at default)
({"sys":{"jt":1000000}})
{"in":null}
{"mt":600}
{"fro":1.0}
{"tro":1.0}
{"spo":1.0}
{"sys":null}
{"x":null}
{"y":null}
{"z":null}
{"a":null}
{"4":null}
{"3":null}
{"2":null}
{"1":null}
{"p1":null}
{"g55":null}
{"g56":null}
{"g57":null}
{"g58":null}
{"g59":null}
{"udd":null}
{"uda":null}
{"udb":null}
{"udc":null}
{"tofs":null}
{"tuid":null}
{"hom":null}
{"sr":null}
{"fxa":null}
