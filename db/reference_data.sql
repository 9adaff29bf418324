-- Reference data of the conclusion document (database Telva_Data.FDB): the five document
-- templates and the five conclusion texts, chosen by the mean UR index of both hands
-- (1: very low stability of the reaction ... 5: very high).
--
-- The templates are well-formed XHTML in the subset Qt's rich-text view shows. The three table
-- templates are filled by position: "react" rows 1-5 (child 0 of each row is its label),
-- cells 1-20, "distr" row 1 cells 0-18 (labels in row 0), "meas" rows 1-4 (left, right, mean,
-- difference) cells 1-9. Every filled cell holds a <span/> that receives the value. In "concl",
-- an element marked class="optional" is left out whole when a placeholder in it has no value
-- ($Institution$ and $Psychologist$ from the psychologist's settings, the tester's age, sex and
-- group, the note when it is empty or not to be printed).
--
-- The file is UTF-8, every character of the texts is within WIN1251. Each statement ends with
-- a semicolon at the end of its last line. The texts themselves hold no semicolon (and so no
-- character references), so the file can be split into statements at semicolons.

INSERT INTO HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) VALUES ('concl',
'<html>
<head>
<title>Заключение по результатам тестирования</title>
<style type="text/css">
body { font-family: Arial }
h1 { color: #000080 }
h2 { color: #000080 }
h3 { color: #000080 }
th { background-color: #e6e6f0 }
</style>
</head>
<body>
<p align="center" class="optional"><b>$Institution$</b></p>
<h1 align="center">Методика «Тельва»</h1>
<h2 align="center">Заключение по результатам исследования простой зрительно-моторной реакции</h2>
<table border="0" cellspacing="0" cellpadding="3">
<tr><td><b>Ф. И. О.:</b></td><td>$FIO$</td></tr>
<tr class="optional"><td><b>Возраст:</b></td><td>$AGE$</td></tr>
<tr class="optional"><td><b>Пол:</b></td><td>$Sex$</td></tr>
<tr class="optional"><td><b>Группа:</b></td><td>$Group$</td></tr>
<tr><td><b>Дата тестирования:</b></td><td>$DateT$</td></tr>
<tr class="optional"><td><b>Психолог:</b></td><td>$Psychologist$</td></tr>
<tr class="optional"><td><b>Примечание:</b></td><td>$Comments$</td></tr>
</table>
<h3>Заключение</h3>
$Concl$
$Details$
<p>Психолог ______________________</p>
</body>
</html>');

INSERT INTO HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) VALUES ('d_con',
'<h3>Подробные результаты</h3>
<p><b>Время реакции правой руки, мс</b> (в порядке предъявления стимулов, по 20 в строке)</p>
$RReactTbl$
<p><b>Время реакции левой руки, мс</b> (в порядке предъявления стимулов, по 20 в строке)</p>
$LReactTbl$
<p><b>Распределение времени реакции правой руки</b> (число реакций в интервалах по 20 мс, в заголовке указана верхняя граница интервала, мс)</p>
$RDistTbl$
<p><b>Распределение времени реакции левой руки</b> (число реакций в интервалах по 20 мс, в заголовке указана верхняя граница интервала, мс)</p>
$LDistTbl$
<p><b>Гистограммы распределения времени реакции</b></p>
<p align="center"><img src="$RightHCh$" width="620" height="200" alt="Гистограмма правой руки"/></p>
<p align="center"><img src="$LeftHCh$" width="620" height="200" alt="Гистограмма левой руки"/></p>
<p><b>Показатели простой зрительно-моторной реакции</b></p>
$MeasTbl$
<p><i>Мо — мода распределения времени реакции, Pmax — доля реакций в наиболее заполненном интервале, dT — ширина центральной части распределения, T — её середина, ФУС — функциональный уровень системы, УР — устойчивость реакции, УФВ — уровень функциональных возможностей.</i></p>
<p><b>Устойчивость реакции по всем тестированиям</b> (среднее значение УР двух рук, данное тестирование выделено синим цветом)</p>
<p align="center"><img src="$AllCh$" width="620" height="380" alt="Устойчивость реакции по всем тестированиям"/></p>');

INSERT INTO HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) VALUES ('react',
'<table border="1" cellspacing="0" cellpadding="2" width="100%">
<tr><th>Стимулы</th><th>1</th><th>2</th><th>3</th><th>4</th><th>5</th><th>6</th><th>7</th><th>8</th><th>9</th><th>10</th><th>11</th><th>12</th><th>13</th><th>14</th><th>15</th><th>16</th><th>17</th><th>18</th><th>19</th><th>20</th></tr>
<tr><th>1–20</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th>21–40</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th>41–60</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th>61–80</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th>81–100</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
</table>');

INSERT INTO HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) VALUES ('distr',
'<table border="1" cellspacing="0" cellpadding="2" width="100%">
<tr><th>140</th><th>160</th><th>180</th><th>200</th><th>220</th><th>240</th><th>260</th><th>280</th><th>300</th><th>320</th><th>340</th><th>360</th><th>380</th><th>400</th><th>420</th><th>440</th><th>460</th><th>480</th><th>500</th></tr>
<tr><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
</table>');

INSERT INTO HTMLTEMPLATES (TEMPLATE_ID, TEMPLATE) VALUES ('meas',
'<table border="1" cellspacing="0" cellpadding="3" width="100%">
<tr><th>Рука</th><th>Среднее время реакции, мс</th><th>Стандартное отклонение, мс</th><th>Мо, с</th><th>Pmax</th><th>dT, с</th><th>T, с</th><th>ФУС</th><th>УР</th><th>УФВ</th></tr>
<tr><th align="left">Левая</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th align="left">Правая</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th align="left">Среднее</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
<tr><th align="left">Разность (левая – правая)</th><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td><td align="center"><span/></td></tr>
</table>');

INSERT INTO CONCLUSIONTEXTS ("KEY", TEXT) VALUES (1,
'<p>Устойчивость простой зрительно-моторной реакции <b>очень низкая</b>: среднее значение показателя устойчивости реакции (УР) двух рук не превышает 0,1.</p>
<p>Время ответа на стимул сильно колеблется от попытки к попытке, распределение времени реакции широкое и плоское, выраженной моды нет. Такая картина характерна для выраженного утомления, значительного снижения функционального состояния центральной нервной системы, неустойчивости внимания или отсутствия установки на выполнение задания.</p>
<p>Рекомендуется повторить тестирование после отдыха. Если результат сохранится, показано углублённое обследование функционального состояния. Деятельность, требующая быстрого и точного реагирования, в данный момент нежелательна.</p>');

INSERT INTO CONCLUSIONTEXTS ("KEY", TEXT) VALUES (2,
'<p>Устойчивость простой зрительно-моторной реакции <b>низкая</b>: среднее значение показателя устойчивости реакции (УР) двух рук больше 0,1 и не превышает 0,9.</p>
<p>Время реакции заметно колеблется, распределение растянуто, доля реакций в наиболее заполненном интервале невелика. Это указывает на сниженное функциональное состояние центральной нервной системы, утомление или напряжение, колебания внимания при выполнении однообразной задачи.</p>
<p>Рекомендуется учитывать сниженную надёжность реагирования при работе, требующей постоянной готовности к быстрому ответу, и оценить состояние повторно после отдыха.</p>');

INSERT INTO CONCLUSIONTEXTS ("KEY", TEXT) VALUES (3,
'<p>Устойчивость простой зрительно-моторной реакции <b>средняя</b>: среднее значение показателя устойчивости реакции (УР) двух рук больше 0,9 и не превышает 1,9.</p>
<p>Время реакции от попытки к попытке меняется умеренно, распределение имеет выраженную центральную часть. Функциональное состояние центральной нервной системы соответствует обычному рабочему уровню, внимание при выполнении задания в целом устойчиво.</p>
<p>Результат соответствует норме. Возможности быстрого и точного реагирования достаточны для большинства видов деятельности.</p>');

INSERT INTO CONCLUSIONTEXTS ("KEY", TEXT) VALUES (4,
'<p>Устойчивость простой зрительно-моторной реакции <b>высокая</b>: среднее значение показателя устойчивости реакции (УР) двух рук больше 1,9 и не превышает 2,9.</p>
<p>Время реакции стабильно, большая часть ответов сосредоточена в узком интервале. Это говорит о хорошем функциональном состоянии центральной нервной системы, устойчивом внимании и хорошей готовности к деятельности.</p>
<p>Результат выше среднего. Обследуемый способен длительно сохранять быстрое и точное реагирование.</p>');

INSERT INTO CONCLUSIONTEXTS ("KEY", TEXT) VALUES (5,
'<p>Устойчивость простой зрительно-моторной реакции <b>очень высокая</b>: среднее значение показателя устойчивости реакции (УР) двух рук больше 2,9.</p>
<p>Время реакции почти не меняется от попытки к попытке, распределение узкое, с ярко выраженной модой. Такая картина свойственна оптимальному функциональному состоянию центральной нервной системы, высокой концентрации и устойчивости внимания.</p>
<p>Функциональные возможности для деятельности, требующей быстрого, точного и надёжного реагирования, высокие.</p>');
